/*
 * Runs a whole worker with a fixed model whose stems add up to the input, so that summing them
 * again shows both lost sound and wrong timing. Audio goes in by blocks on the test's thread, the
 * worker's thread separates it, and the stems come back delayed by the stated latency. A worker is
 * configured first, then asked to run until it has started, and only then fed. The other tests
 * disturb this path with resyncs, silence, late input, a crowded machine, broken models and stops
 * that do not finish in time.
 */
#include "models/stemworker/StemWorker.h"
#include "models/ModelFixtures.h"
#include "models/kitsense/KitSenseEngine.h"
#include "support/AllocationGuard.h"
#include "support/ManualClock.h"
#include "support/PrivateHome.h"
#include "weights/ContainerWriter.h"
#include "weights/OnsetModels.h"
#include "weights/SeparatorModels.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace bt6::kitsense {
namespace {

using namespace test;

// A limit for waits that end as soon as there is something to return, so a working run never
// spends it.
constexpr int patienceMs = 60000;
/// A frequency for each lane, well inside its part of the fixed split.
constexpr std::array<double, stemCount> stemHz{60.0, 1200.0, 11000.0, 260.0, 4000.0, 6200.0};

void installFixedSplit()
{
    // The worker looks in the first candidate folder, so this has to run before a start. The onset
    // network travels in the same file, as the payload that the engine is later given.
    weights::writeWeights(modelFolderCandidates().front(), weights::fixedSplitSeparator(),
                          weights::onsetSection(weights::levelPeakOnsetNet()));
}

/// A start waits while the thread that the new settings stopped is still finishing its hop.
bool start(Rsc6& worker, double rate, int block)
{
    worker.configure(rate, block);
    // The end of starting may also be a failure, so only the last check tells a running worker
    // from one without a model.
    return eventually([&] { return worker.ensureRunning(); }) && eventually([&] { return !worker.isStarting(); }) &&
           worker.isRunning();
}

struct Stems {
    explicit Stems(std::size_t length)
    {
        left.fill(Signal(length));
        right = left;
    }

    // The separated stems add up to the input, so this sum can be compared directly with the
    // delayed original.
    static Signal sumOf(const std::array<Signal, separatedCount>& channels)
    {
        Signal sum(channels[0].size());
        for (const Signal& channel : channels)
            std::ranges::transform(sum, channel, sum.begin(), std::plus<>());
        return sum;
    }

    std::array<Signal, separatedCount> left, right;
};

/// Pushes a block and reads one back, as an offline render does. Every third block is read stem by stem.
Stems separate(Rsc6& worker, const Signal& left, const Signal& right, int block)
{
    Stems stems(left.size());
    bool flowing = true;
    for (int at = 0; flowing && at < std::ssize(left); at += block) {
        // The last block may be shorter than the rest, and asking for a full one would read past
        // the end of the input.
        const int count = std::min(block, static_cast<int>(left.size()) - at);
        std::array<StemTarget, separatedCount> targets;
        for (int stem = 0; stem < separatedCount; ++stem)
            targets[stem] = {&stems.left[stem][at], &stems.right[stem][at]};

        // The targets are filled in before the guard is created, so its scope holds just the calls
        // into the worker.
        const AllocationGuard guard;
        flowing = worker.pushInputWaiting(&left[at], &right[at], count, patienceMs) &&
                  worker.waitForOutput(count, patienceMs);
        // Blocks 0, 3, 6 and so on take the other way below. Both ways must advance the output
        // equally, or the stems would drift apart within one render.
        if (at / block % 3 != 0)
            flowing = flowing && worker.readAllStems(targets, count) == separatedCount;
        for (int stem = 0; at / block % 3 == 0 && stem < separatedCount; ++stem)
            flowing = flowing && worker.readStem(stem, targets[stem], count);
    }
    // The first failure ends the loop and leaves the rest of the stems silent, so it is reported
    // here rather than only as a poor match later.
    EXPECT_TRUE(flowing);
    return stems;
}

TEST(Rsc6, StatesItsLatency)
{
    // At the model's rate the latencies are 10, 18 and 17 times 1024. A block of 8192 adds 7168,
    // which is 8192 - 1024. 44100.5 Hz gives a whole multiple too, so it is taken as the model's
    // rate. At 48000 Hz, 18432 scaled by the rate would be 20062, and 257 samples come on top.
    for (const auto& [shortHop, rate, block, latency] : {std::tuple{true, 44100.0, 512, 10240},
                                                         {false, 44100.5, 512, 18432},
                                                         {true, 44100.0, 8192, 17408},
                                                         {false, 48000.0, 512, 20319},
                                                         {true, 96000.0, 512, 22705}}) {
        Rsc6 worker(shortHop);
        worker.configure(rate, block);
        // No worker is started here: the latency is known from the settings alone, so a host can
        // be told at once.
        EXPECT_EQ(worker.latencySamples(), latency) << rate;
    }
}

TEST(Rsc6, StemsSumToTheInputAtTheStatedLatencyAndKitEventsLieOnTheOnsets)
{
    installFixedSplit();
    Rsc6 worker(false);
    // Without a Vulkan loader the self-test leaves the separator on the CPU, and the stems are the same.
    worker.setGpuProfile(scratchPath("gpu_profiles"), "6.0.13");
    gpu::BackendOptions noLoader;
    noLoader.instance.loaderName = "libvulkan-absent.so.1";
    worker.setGpuOptions(noLoader);
    KitSenseEngine engine;
    // One worker serves all the settings in turn, so every pass after the first also tests a
    // restart with a new rate or block size.
    for (const auto& [rate, block] : {std::pair{44100.0, 64}, {44100.0, 8192}, {48000.0, 512}, {96000.0, 8192}}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz, block " << block);
        ASSERT_TRUE(start(worker, rate, block));
        EXPECT_EQ(worker.selfTest().outcome, 3);
        EXPECT_EQ(worker.gpuState(), GpuState::Undecided);
        const int latency = worker.latencySamples();
        // Far more is asked for than there is, and the answer is limited to the pre-roll, which
        // equals the latency.
        EXPECT_EQ(worker.takePreRoll(1 << 20), latency);

        // One second of sound, then the latency to bring it out, then a largest block. The engine
        // below reads from `latency + at` with `at` up to the end of the second, so its last block
        // would otherwise overrun the stems.
        Signal left(static_cast<std::size_t>(rate) + latency + 8192), right = left;
        // The onsets are 131 ms apart and change sides from stem to stem, so an event in the wrong
        // lane or a swapped channel cannot match.
        const auto onsetOf = [rate](int stem) { return std::llround((stem + 1) * 0.131 * rate); };
        for (int stem = 0; stem < stemCount; ++stem)
            addBurst(stem % 2 == 0 ? left : right, onsetOf(stem), stemHz[stem], rate);
        const Stems stems = separate(worker, left, right, block);

        if (rate == modelRate) {
            EXPECT_LT(errorDb(Stems::sumOf(stems.left), delayed(left, latency)), -110.0);
            EXPECT_LT(errorDb(Stems::sumOf(stems.right), delayed(right, latency)), -110.0);
        } else {
            // The latency is rounded to whole samples, and each conversion loses a tenth of a decibel.
            const auto errorAt = [&](int delay) { return errorDb(Stems::sumOf(stems.right), delayed(right, delay)); };
            EXPECT_LT(errorAt(latency), -18.0);
            // The bound of -18 dB alone would hardly pin the delay down. A shift by one sample
            // either way must match worse, which makes the stated latency the nearest whole one.
            EXPECT_LT(errorAt(latency), std::min(errorAt(latency - 1), errorAt(latency + 1)));
        }

        engine.configure(rate, block);
        engine.startLoader(worker.takeKitSensePayload(), "mem-1");
        ASSERT_TRUE(eventually([&] { return engine.status() == LoadState::Ready; }));
        std::array<StemEvent, stemCount> strongest;
        for (int at = 0; at < rate; at += block) {
            const float *stemL[separatedCount], *stemR[separatedCount];
            for (int stem = 0; stem < separatedCount; ++stem) {
                // Skipping the latency lines the stems up with the input, so event positions are
                // on the same scale as `onsetOf`.
                stemL[stem] = &stems.left[stem][latency + at];
                stemR[stem] = &stems.right[stem][latency + at];
            }
            engine.processBlock(&left[at], &right[at], stemL, stemR, block, at, nullptr, nullptr);
            for (int stem = 0; stem < stemCount; ++stem)
                for (const StemEvent& event : engine.takeEvents(stem, at + block))
                    if (event.probability > strongest[stem].probability)
                        strongest[stem] = event;
        }
        // The tolerance is 10 ms, or 441 samples at 44100 Hz.
        for (int stem = 0; stem < stemCount; ++stem)
            EXPECT_NEAR(strongest[stem].position, onsetOf(stem), 0.010 * rate) << stem;
    }
}

TEST(Rsc6, KeepsItsAlignmentThroughResyncsAndLongSilence)
{
    installFixedSplit();
    // By a clock that stands still the model takes no time, so every resync can afford to replay its history.
    const ManualClock clock;
    Rsc6 worker(true, modelFolderCandidates(), clock);
    ASSERT_TRUE(start(worker, modelRate, 512));
    EXPECT_FALSE(worker.configure(modelRate, 256)) << "nothing that matters has changed";
    const int latency = worker.latencySamples();

    // Every call uses new noise, and its output must begin with silence for the length of the
    // latency. Anything left over from the stream before would spoil the match.
    const auto expectAligned = [&](std::uint32_t seed) {
        const Signal input = noise(30 * 1024, seed);
        const Stems stems = separate(worker, input, input, 512);
        EXPECT_LT(errorDb(Stems::sumOf(stems.left), delayed(input, latency)), -110.0) << seed;
    };
    expectAligned(1);
    worker.requestResync(false);
    expectAligned(2);
    const std::uint64_t replayed = worker.stats().replayCalls;
    EXPECT_GT(replayed, 0u);

    worker.setActive(false);
    worker.requestResync(true);
    expectAligned(3);
    // This request, unlike the earlier one, must start without replaying any history, so the count
    // stays where it was.
    EXPECT_EQ(worker.stats().replayCalls, replayed);
    EXPECT_EQ(worker.preRollRemaining(), latency);

    // 500 hops of silence, with no resync after them. The noise that follows lines up only if the
    // skipped hops still took their time in the output.
    const Signal silence(500 * 1024);
    separate(worker, silence, silence, 512);
    expectAligned(4);
    EXPECT_EQ(worker.stats().silentHopsSkipped, 99u) << "all after the first 400, but one in 86";

    const Signal tooMuch(176400);
    // Four seconds do not fit, so the block is refused whole and counted as one dropout.
    EXPECT_FALSE(worker.pushInput(tooMuch.data(), nullptr, 176400, true));
    EXPECT_EQ(worker.pollDropouts(), 1);
    // Filled with ones, so that the silence checked below must have been written by the failed
    // read itself.
    Signal unread(176400, 1.0f);
    EXPECT_FALSE(worker.readStem(0, {unread.data()}, 176400));
    EXPECT_EQ(peak(unread), 0.0f);
}

TEST(Rsc6, AStreamStartsAtItsRequestSoInputPushedBeforeTheWorkerTakesItIsKept)
{
    installFixedSplit();
    const ManualClock clock;
    Rsc6 worker(true, modelFolderCandidates(), clock);
    ASSERT_TRUE(start(worker, modelRate, 512));
    const int latency = worker.latencySamples();
    const Signal before = noise(8 * 1024, 5);
    separate(worker, before, before, 512);

    // Pushed straight after the request, as a jump's pre-roll is, and read only once the worker has restarted.
    const Signal input = noise(24 * 1024, 6);
    worker.requestResync(true);
    // These pushes do not wait, so the input ring has to hold them even if the worker has not yet
    // acted on the request. Dropping the first blocks when it does would shift all that follows.
    for (std::size_t at = 0; at < input.size(); at += 512)
        ASSERT_TRUE(worker.pushInput(&input[at], &input[at], 512, true)) << at;
    // Silence for the length of the latency pushes out the last of the noise. Both lengths are
    // multiples of 512, so no block is cut.
    const Signal tail(static_cast<std::size_t>(latency));
    for (std::size_t at = 0; at < tail.size(); at += 512)
        ASSERT_TRUE(worker.pushInputWaiting(&tail[at], &tail[at], 512, patienceMs)) << at;

    Stems stems(input.size() + tail.size());
    for (std::size_t at = 0; at < stems.left[0].size(); at += 512) {
        std::array<StemTarget, separatedCount> targets;
        for (int stem = 0; stem < separatedCount; ++stem)
            targets[stem] = {&stems.left[stem][at], &stems.right[stem][at]};
        ASSERT_TRUE(worker.waitForOutput(512, patienceMs)) << at;
        ASSERT_EQ(worker.readAllStems(targets, 512), separatedCount) << at;
    }
    Signal whole = input;
    whole.insert(whole.end(), tail.begin(), tail.end());
    EXPECT_LT(errorDb(Stems::sumOf(stems.left), delayed(whole, latency)), -110.0);
}

/// A machine so busy that every reading of the clock finds another 100 ms gone.
class CrowdedClock final : public core::Clock {
public:
    // A hop of 1024 frames lasts about 23 ms, so a single measured interval of 100 ms already
    // looks more than four times too slow. The counter is atomic because the test and the worker
    // may read the clock at the same time, and mutable because reading is const.
    std::int64_t nowMicros() const noexcept override { return elapsedMicros += 100'000; }
    std::int64_t wallMillis() const noexcept override { return ManualClock::startWallMillis + nowMicros() / 1000; }

private:
    mutable std::atomic<std::int64_t> elapsedMicros{1'000'000'000};
};

TEST(Rsc6, AddsNoThreadsWhenOnlyTheWallClockSaysItIsLate)
{
    installFixedSplit();
    const CrowdedClock clock;
    Rsc6 worker(true, modelFolderCandidates(), clock);
    ASSERT_TRUE(start(worker, modelRate, 512));
    const int threads = worker.stats().threadsInUse;
    // If the worker already uses all the threads it may, the last check would hold whatever it
    // did.
    if (worker.stats().threadLimit <= threads)
        GTEST_SKIP() << "no thread to add on this machine";

    const Signal input = noise(20 * 1024, 5);
    separate(worker, input, input, 512);
    EXPECT_GT(worker.stats().peakLoadPerMille.load(), 1000) << "by the wall clock every hop is late";
    // The load above is far over the limit by the wall clock, and still must not raise the count:
    // on a crowded machine time passes without the model having worked.
    EXPECT_LE(worker.stats().threadsInUse.load(), threads);
}

TEST(Rsc6, SaysWhyItHasNoModelAndNeverKeepsItsCallersWaiting)
{
    const std::string folder = scratchPath("rt_model");
    // A folder with the name of the file: it exists, but cannot be read as a model.
    std::filesystem::create_directories(folder + "/weights.rsk");
    Rsc6 worker(false, {scratchPath("nowhere"), folder});
    EXPECT_FALSE(start(worker, 48000.0, 512));
    EXPECT_TRUE(worker.isFailed());
    EXPECT_EQ(worker.statusText(), "error 605");
    // The limit is about twelve days, so a failed worker must turn its callers away at once or the
    // test would hang.
    EXPECT_FALSE(worker.waitForOutput(1, 1 << 30));
    EXPECT_FALSE(worker.pushInputWaiting(nullptr, nullptr, 1, 1 << 30));

    std::filesystem::remove(folder + "/weights.rsk");
    // A well-formed file whose single tensor is not the model's. The same worker is started again,
    // so it must try afresh and replace its earlier error.
    weights::writeWeights(folder, {{0, weights::Tensor({4})}}, {});
    EXPECT_FALSE(start(worker, 48000.0, 512));
    EXPECT_EQ(worker.statusText(), "error 608 (E7106)");
}

TEST(Rsc6, AStopThatTimesOutEndsLaterOrOnAnotherThread)
{
    installFixedSplit();
    auto worker = std::make_unique<Rsc6>(false);
    worker->configure(modelRate, 512);
    const auto interruptTheLoad = [&] {
        ASSERT_TRUE(worker->ensureRunning());
        // With no time to wait, the stop cannot see the loading thread end. The worker already
        // reads as idle, but the thread is still there, so the stop counts as incomplete and a new
        // start stays pending.
        EXPECT_FALSE(worker->stopWorker(0, true));
        EXPECT_TRUE(worker->stopIncomplete());
        EXPECT_EQ(worker->state(), StemWorkerState::Idle);
        EXPECT_TRUE(worker->isStartPending());
    };

    interruptTheLoad();
    // Asking again is enough, as the thread ends by itself once it notices the stop.
    EXPECT_TRUE(eventually([&] { return worker->stopWorker(0, true); }));
    interruptTheLoad();

    // Linux lists each thread of the process as an entry in this folder.
    const auto threadCount = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}); };
    const auto withWorker = threadCount();
    const int handOffs = stoplaw::handOffCount();
    // Ownership passes to the hand-off, so the worker must not be touched from here on. Its
    // destruction waits for the thread elsewhere.
    EXPECT_TRUE(stoplaw::handOff(std::move(worker)));
    EXPECT_EQ(stoplaw::handOffCount(), handOffs + 1);
    EXPECT_TRUE(stoplaw::awaitHandOffs(120'000));
    // Fewer threads than before shows that the worker's own has really ended, not just been let
    // go. The entry may vanish a little later, hence the repeated look.
    EXPECT_TRUE(eventually([&] { return threadCount() < withWorker; }));
}

} // namespace
} // namespace bt6::kitsense
