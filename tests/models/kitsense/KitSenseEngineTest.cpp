/*
 * Runs the engine end to end on synthetic bursts whose positions are known, and checks where the
 * events land and which thread did the work. A small kit object makes the audio, feeds it block by
 * block and collects the events after each block, while the engine's counters show whether the
 * calling thread or the inference thread ran a block. Models are loaded in the background, so the
 * tests wait for a load to settle before they play. Further tests cover reloading under load, load
 * errors, clones with a look-ahead side channel, and the event queues on their own.
 */
#include "models/kitsense/KitSenseEngine.h"
#include "models/ModelFixtures.h"
#include "models/kitsense/StemQueues.h"
#include "support/AllocationGuard.h"
#include "support/PrivateHome.h"
#include "weights/OnsetModels.h"

#include <gtest/gtest.h>

namespace bt6::kitsense {
namespace {

using namespace test;

constexpr KitSenseOptions liveOptions{true, true, true};
constexpr std::int64_t origin = 1'000'000;

fmt::Bytes onsetOnly()
{
    return weights::onsetSection(weights::levelPeakOnsetNet());
}

// Waits for the background load and returns the state it ended in. If the wait gives up, the
// result is still Loading and the caller's assertion fails. An engine skips a name it has already
// loaded, so a second payload on the same engine needs a new name.
LoadState load(KitSenseEngine& engine, const fmt::Bytes& payload, const std::string& name = "mem-1")
{
    engine.startLoader({payload.begin(), payload.end()}, name);
    eventually([&] { return engine.status() != LoadState::Loading; });
    return engine.status();
}

/// Stem k has one burst, at (k + 1) * 0.123 s. The mix runs on for another second.
struct Kit {
    // One second is played, but the last block can run past its end and the side channel reads
    // further ahead still. The extra length keeps both inside the buffer.
    explicit Kit(double sampleRate) : rate(sampleRate), length(static_cast<int>(rate)), mix(2 * length + 8192)
    {
        stems.fill(mix);
        for (int stem = 0; stem < stemCount; ++stem)
            for (Signal* signal : {&mix, &stems[stem]})
                addBurst(*signal, onsetOf(stem), 1000.0, rate);
    }

    std::int64_t onsetOf(int stem) const { return std::llround((stem + 1) * 0.123 * rate); }

    void feed(KitSenseEngine& engine, int at, int count, std::int64_t position, int sideLead = 0) const
    {
        const float* pointers[separatedCount];
        for (int stem = 0; stem < separatedCount; ++stem)
            pointers[stem] = &stems[stem][at];
        // Placed after the pointer array is filled, so that it covers the processBlock call alone.
        const AllocationGuard guard;
        engine.processBlock(&mix[at], nullptr, pointers, pointers, count, position,
                            sideLead > 0 ? &mix[at + sideLead] : nullptr, nullptr);
    }

    using Events = std::array<std::vector<StemEvent>, stemCount>;

    /// How many pieces the inference thread runs a block in: 6 ms each.
    int chunksOf(int block) const
    {
        // Rounds up. At 44100 Hz a piece is 264 samples, so a block of 264 takes one run and a
        // block of 265 takes two.
        return (block + static_cast<int>(rate * 0.006) - 1) / static_cast<int>(rate * 0.006);
    }

    /// With `paced`, each block waits until the inference thread has run it.
    Events play(KitSenseEngine& engine, int block, int sideLead = 0, bool paced = false) const
    {
        Events events;
        for (int at = 0; at < length; at += block) {
            // Read before the block is handed over. The thread may finish the block at once, and a
            // count taken afterwards would make the wait below expect runs that never come.
            const std::uint64_t runs = engine.counters().workerRuns;
            feed(engine, at, block, origin + at, sideLead);
            EXPECT_TRUE(engine.hasResultsFor(origin + at));
            if (paced)
                eventually([&] { return engine.counters().workerRuns >= runs + chunksOf(block); });
            for (int stem = 0; stem < stemCount; ++stem)
                std::ranges::copy(engine.takeEvents(stem, origin + at + block), std::back_inserter(events[stem]));
        }
        return events;
    }

    void expectEachOnset(const Events& events) const
    {
        for (int stem = 0; stem < stemCount; ++stem) {
            ASSERT_EQ(events[stem].size(), 1u) << stem;
            // Event positions count from the origin of the timeline, onsets from the start of the
            // buffer. The tolerance of 5.1 ms is about 225 samples at 44100 Hz.
            EXPECT_NEAR(events[stem][0].position - origin, onsetOf(stem), 0.0051 * rate) << stem;
            EXPECT_EQ(events[stem][0].hatValue, stem == hatStem ? 0.0f : -1.0f);
        }
    }

    // The order of these members matters: the constructor computes length from rate and the size
    // of mix from length, and members are initialised as declared.
    double rate;
    int length;
    Signal mix;
    std::array<Signal, separatedCount> stems;
};

TEST(KitSenseEngine, PutsEventsOnTheOnsetsAtEveryRateAndBlockSize)
{
    KitSenseEngine engine;
    ASSERT_EQ(load(engine, onsetOnly()), LoadState::Ready);
    for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0}) {
        const Kit kit(rate);
        for (const int block : {64, 1000, rate > 40000 ? 8192 : 4096}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, block " << block);
            // The same engine serves each rate and block size, and each pass starts at the origin
            // again, so configure must leave nothing behind from the pass before.
            engine.configure(rate, block);
            kit.expectEachOnset(kit.play(engine, block));
        }
    }
    EXPECT_FALSE(engine.counters().analysisIncomplete());
}

TEST(KitSenseEngine, HandsShortBlocksToItsThreadAndRunsOfflineOnesItself)
{
    const Kit kit(44100.0);
    KitSenseEngine engine;
    engine.setOptions(liveOptions);
    engine.configure(kit.rate, 512);
    ASSERT_EQ(load(engine, onsetOnly()), LoadState::Ready);
    EXPECT_FALSE(engine.isStreaming());
    engine.setStreaming(true);

    kit.expectEachOnset(kit.play(engine, 264, 0, true));
    EXPECT_EQ(engine.counters().audioSideRuns, 0u);

    // Going offline with blocks still queued, and jumping back: the queue is finished first, and its events dropped.
    for (int at = 0; at < 12800; at += 128)
        kit.feed(engine, at, 128, at);
    engine.setOffline(true);
    // Read after the switch, so that the one further jump is the return to the origin when play
    // starts.
    const std::uint64_t jumps = engine.counters().timelineJumps;
    kit.expectEachOnset(kit.play(engine, 128));
    EXPECT_EQ(engine.counters().timelineJumps, jumps + 1);
    // One second in blocks of 128 is 344.5 blocks, hence 345 runs. The 100 blocks queued before
    // are not among them.
    EXPECT_EQ(engine.counters().audioSideRuns, 345u);

    // Stopping the thread loses nothing that was queued.
    engine.setOffline(false);
    for (int at = 0; at < 8960; at += 128)
        kit.feed(engine, at, 128, at);
    engine.setStreaming(false);
    kit.feed(engine, 8960, 128, 8960);
    // The first stem's burst is at sample 5424, inside the 70 queued blocks, so its event proves
    // that they were still analysed. Only the block fed after the stop adds a run on the calling
    // side.
    EXPECT_EQ(engine.takeEvents(0, 9088).size(), 1u);
    EXPECT_EQ(engine.counters().audioSideRuns, 346u);
}

bool sameEvent(const StemEvent& a, const StemEvent& b)
{
    // Compares the floating-point fields exactly: the two threads must compute identical values,
    // not merely close ones.
    return std::tie(a.position, a.probability, a.velocity, a.hatValue, a.gate, a.decided) ==
           std::tie(b.position, b.probability, b.velocity, b.hatValue, b.gate, b.decided);
}

// In real time blocks of up to a chunk (6 ms) go to the thread and find what the calling thread finds when it runs
// them; longer blocks, whose events the thread would bring a block late, run on the calling thread.
TEST(KitSenseEngine, HandsBlocksOfUpToAChunkToItsThreadWithTheSameEvents)
{
    const Kit kit(44100.0);
    for (const int block : {128, 264}) {
        KitSenseEngine engine;
        engine.setOptions(liveOptions);
        engine.configure(kit.rate, block);
        ASSERT_EQ(load(engine, onsetOnly()), LoadState::Ready);
        const auto runHere = kit.play(engine, block);
        // The division is never exact for the block sizes used here, so the partial last block
        // always adds one.
        EXPECT_EQ(engine.counters().audioSideRuns, static_cast<std::uint64_t>(kit.length / block + 1));

        engine.setStreaming(true);
        const std::uint64_t runs = engine.counters().audioSideRuns;
        // A single block first, so that a switch that has not taken effect shows before the whole
        // second is played.
        kit.feed(engine, 0, block, 0);
        ASSERT_EQ(engine.counters().audioSideRuns, runs) << block;
        // Paced, because blocks fed faster than real time would outrun the thread and its events
        // could arrive too late to match.
        const auto runThere = kit.play(engine, block, 0, true);
        EXPECT_EQ(engine.counters().audioSideRuns, runs) << block;
        kit.expectEachOnset(runThere);
        for (int stem = 0; stem < stemCount; ++stem)
            EXPECT_TRUE(std::ranges::equal(runThere[stem], runHere[stem], sameEvent)) << block << ' ' << stem;
    }

    KitSenseEngine engine;
    engine.setOptions(liveOptions);
    engine.configure(kit.rate, 2048);
    ASSERT_EQ(load(engine, onsetOnly()), LoadState::Ready);
    engine.setStreaming(true);
    kit.expectEachOnset(kit.play(engine, 2048));
    EXPECT_EQ(engine.counters().audioSideRuns, static_cast<std::uint64_t>(kit.length / 2048 + 1));
    EXPECT_EQ(engine.counters().workerRuns, 0u);
}

TEST(KitSenseEngine, MayBeReloadedAndSwitchedWhileBlocksFlow)
{
    const Kit kit(48000.0);
    KitSenseEngine engine;
    engine.setOptions(liveOptions);
    engine.configure(kit.rate, 512);
    {
        const std::jthread audio([&](const std::stop_token& stop) {
            // Blocks alternate between 128 and 512 samples. The position advances by the size just
            // fed before the size changes, so the timeline has no gaps even though the audio wraps
            // around.
            for (std::int64_t position = 0, n = 128; !stop.stop_requested(); position += n, n = 640 - n) {
                kit.feed(engine, static_cast<int>(position % kit.length), static_cast<int>(n), position, 100);
                engine.takeEvents(0, position);
            }
        });
        for (int round = 0; round < 10; ++round) {
            // Each round uses a new name, since a repeated one would not be loaded again.
            load(engine, weights::kitSensePayload(onsetOnly(), weights::modelSetSection(levelModelSet(0.9))),
                 std::to_string(round));
            engine.setStreaming(round % 2 == 0);
            const std::uint64_t accepted = engine.counters().acceptedBlocks;
            EXPECT_TRUE(eventually([&] { return engine.counters().acceptedBlocks > accepted + 50; }));
        }
    }
    // The audio thread has been stopped and joined at the end of the scope above, so the engine
    // has a single caller here.
    kit.expectEachOnset(kit.play(engine, 512));
}

TEST(KitSenseEngine, ReportsItsLoads)
{
    KitSenseEngine engine;
    engine.configure(44100.0, 512);
    EXPECT_EQ(engine.cloneForConfig(48000.0, 64), nullptr);

    auto network = weights::levelPeakOnsetNet();
    network[weights::onsetSetting::thresholds].values = {0.01f, 0.6f, 0.5f, 0.8f, 0.5f, 0.5f};
    std::string header = weights::onsetHeaderText(network);
    // Replaces the 13 characters of the domain word in the header text. If the header no longer
    // held it, replace would throw instead of quietly testing the wrong model.
    header.replace(header.find("realtime_good"), 13, "offline");
    weights::writeFile(scratchPath("model"), weights::onsetSection(network, header));
    ASSERT_EQ(load(engine, {}, scratchPath("model")), LoadState::Ready);
    EXPECT_EQ(engine.modelKind(), ModelKind::OnsetNetOnly);
    // A threshold of 0.01 is raised to 0.05, while 0.6 passes unchanged.
    EXPECT_EQ(engine.laneThreshold(0), 0.05f);
    EXPECT_EQ(engine.laneThreshold(1), 0.6f);
    EXPECT_EQ(engine.laneThreshold(tomsStem), 0.999f);
    Kit(44100.0).feed(engine, 0, 512, 0);
    EXPECT_FALSE(engine.hasResultsFor(0)) << "the model is of another domain";

    // The three bytes are no valid model, so Ready shows that they were not even read.
    EXPECT_EQ(load(engine, {1, 2, 3}, scratchPath("model")), LoadState::Ready) << "the same name is not loaded again";
    EXPECT_EQ(engine.loadGeneration(), 2u);

    auto draft = levelModelSet(0.9);
    draft.articulationModels.assign(2, {draft.peakJudges.ensembles[0], draft.peakJudges.ensembles[0]});
    weights::writeFile(scratchPath("payload"), weights::kitSensePayload(onsetOnly(), weights::modelSetSection(draft)));
    ASSERT_EQ(load(engine, {}, scratchPath("payload")), LoadState::Ready);
    EXPECT_EQ(engine.modelKind(), ModelKind::ShuffledSet);
    EXPECT_TRUE(engine.borrowArticulationModels());

    // The default name is new to this engine, so these bytes are really loaded. The failure also
    // takes away the model that was in use before.
    EXPECT_EQ(load(engine, {1, 2, 3}), LoadState::Failed);
    EXPECT_EQ(engine.modelKind(), ModelKind::Failed);
    EXPECT_EQ(engine.errorCode(), 7316);
    EXPECT_EQ(engine.errorText(), "E7316");
    EXPECT_FALSE(engine.borrowArticulationModels() || engine.modelSet());
}

TEST(KitSenseEngine, AClonePrimedWithItsSideChannelLetsTheDecisionStageJudge)
{
    // The onset network hears every stem, but is never sure enough of the kick or the crash.
    auto network = weights::levelPeakOnsetNet();
    network[weights::onsetSetting::thresholds].values = {1.0f, 0.5f, 0.5f, 0.25f, 0.5f, 1.0f};
    // In silence it is below the decision floor, so what the frame network hears of other drums adds nothing.
    constexpr auto onsetHead = onsetTensor::head(onsetTensor::Head::Onset);
    std::ranges::fill(network[onsetHead + 1].values, -5.0f);
    // The low bias set above would hold bursts down as well, and the larger weights lift them
    // clear of it again.
    for (float& weight : network[onsetHead].values)
        weight *= 4.0f;
    KitSenseEngine engine;
    load(engine,
         weights::kitSensePayload(weights::onsetSection(network), weights::modelSetSection(levelModelSet(0.9))));

    for (const double rate : {44100.0, 48000.0}) {
        constexpr int block = 500, lead = 20 * block;
        const Kit kit(rate);
        const auto clone = engine.cloneForConfig(rate, block);
        EXPECT_EQ(clone->loadGeneration(), engine.loadGeneration());
        clone->setPreRoll(lead);
        // Supplies the first 10000 side samples. The first played block then brings sample 10000
        // onwards, so the side channel runs on without a gap, 20 blocks ahead of the main input.
        for (int at = 0; at < lead; at += block)
            clone->feedSide(&kit.mix[at], nullptr, block);

        const auto events = kit.play(*clone, block, lead);
        EXPECT_FALSE(clone->counters().analysisIncomplete());
        // The helper's assertions end only the helper. Without this check a missing event would
        // make the indexing below read an empty vector.
        ASSERT_NO_FATAL_FAILURE(kit.expectEachOnset(events));
        for (int stem = 0; stem < stemCount; ++stem) {
            const bool added = stem == 0 || stem == crashStem;
            EXPECT_EQ(events[stem][0].decided, added) << stem;
            const bool absorbedAndRepeated = stem == tomsStem || stem == rideStem;
            EXPECT_EQ(events[stem][0].gate, added || absorbedAndRepeated ? 0.5f : -1.0f) << stem;
        }

        const auto unprimed = engine.cloneForConfig(rate, block);
        // Announces the lead but never feeds it. The kick can only come from the decision stage,
        // so it goes missing, and the counters report the gap although each block still has
        // results.
        unprimed->setPreRoll(lead);
        EXPECT_TRUE(kit.play(*unprimed, block, lead)[0].empty());
        EXPECT_TRUE(unprimed->counters().analysisIncomplete());
    }
}

TEST(StemQueues, DropWhatIsLateOrStaleAndKeepTheNewest)
{
    KitSenseCounters counters;
    StemQueues queues(counters);
    const auto takeAfter = [&](const std::vector<std::int64_t>& positions, std::int64_t blockEnd) {
        for (const auto position : positions)
            queues.pushEvent(1, {position});
        std::vector<std::int64_t> taken;
        for (const StemEvent& event : queues.take(1, blockEnd))
            taken.push_back(event.position);
        return taken;
    };

    // An event may lie up to 13230 samples before the block's end: 100 is just inside and 99 is
    // dropped as stale.
    EXPECT_EQ(takeAfter({99, 100}, 13330), (std::vector<std::int64_t>{100}));
    queues.setHorizon(10000);
    // An event up to 882 samples behind the horizon is moved onto it, so 9118 becomes 10000, while
    // 9117 is one sample too late and is dropped.
    EXPECT_EQ(takeAfter({9117, 9118, 10001}, 10500), (std::vector<std::int64_t>{10000, 10001}));
    // A queue holds 32 events. The 33rd pushes out the oldest, which is the only one at 10001, so
    // its absence shows which end was dropped.
    std::vector<std::int64_t> many(33, 10002);
    many.front() = 10001;
    EXPECT_EQ(takeAfter(many, 10500), std::vector<std::int64_t>(32, 10002));
    // Each of the four rules was broken by exactly one event in the three calls above.
    for (const auto* count :
         {&counters.staleDrops, &counters.lateDrops, &counters.lateClamps, &counters.queueOverflows})
        EXPECT_EQ(*count, 1u);
}

} // namespace
} // namespace bt6::kitsense
