#include "core/log/Log.h"
#include "drums/Sets.h"
#include "drums/Track.h"
#include "processor/Loadout.h"
#include "processor/RunningInstance.h"
#include "processor/block/BlockRenderer.h"
#include "processor/host/HostModeArrival.h"
#include "processor/kit/KitSupervisor.h"
#include "processor/kit/StemFeed.h"
#include "processor/loading/QubBuild.h"
#include "processor/midi/LaneClips.h"
#include "processor/standalone/StandaloneWorkflow.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/NoteOns.h"
#include "support/gui/StandaloneInstance.h"
#include "support/gui/StateBytes.h"
#include "weights/ContainerWriter.h"
#include "weights/OnsetModels.h"
#include "weights/SeparatorModels.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>
#include <tuple>

namespace bt6::test {

using engine::PipelineState;

namespace {

/// Each channel of `block` after the same channel of `played`.
void append(std::vector<Signal>& played, const Rendered& block)
{
    played.resize(block.channels.size());
    for (std::size_t channel = 0; channel < block.channels.size(); ++channel)
        played[channel].insert(played[channel].end(), block.channels[channel].begin(), block.channels[channel].end());
}

/// The test model gives each of these frequencies to its lane.
constexpr core::PerLane<double> laneHz{60.0, 1200.0, 11000.0, 260.0, 4000.0, 6200.0};
constexpr double firstHitSeconds = 0.05, hitGapSeconds = 0.25;

struct KitModeTest : testing::Test, RunningInstance {
    KitModeTest()
    {
        weights::writeWeights(modelFolder, weights::fixedSplitSeparator(),
                              weights::onsetSection(weights::levelPeakOnsetNet()));
    }

    void enterKitMode(const std::map<int, std::string>& sets = {})
    {
        host.restoreState(stateOf({parametersChunk({{"input.mode", 2.0f}}), laneSetsChunk(sets)}));
    }

    /// Each lane passes its stem on, so the output is the input again; so does the lane of Drum mode, which takes the
    /// kit lane's set.
    void enterKitModeWithTheOriginalSound()
    {
        enterKitMode(setForEachLane());
        for (int lane = 0; lane < core::laneCount; ++lane)
            set(params::laneParamId(lane, "blend"), 0.0f);
        auto& loadout = processor.loadout();
        loadout.parkedSettings.setParkedParam(params::ParkingStore::Shared,
                                              params::laneParamId(loadout.modes.singleLane(), "blend"), 0.0f);
    }

    static std::map<int, std::string> setForEachLane()
    {
        std::map<int, std::string> sets;
        for (int lane = 0; lane < core::laneCount; ++lane)
            sets[lane] =
                drums::writeSet(scratchPath(std::to_string(lane) + ".qub"), {.drum = static_cast<drums::Drum>(lane)});
        return sets;
    }

    /// Where `roundOfHits` puts the lane's hit.
    static double hitSample(int lane, double sampleRate)
    {
        return (firstHitSeconds + lane * hitGapSeconds) * sampleRate;
    }

    /// One hit for each lane in turn.
    static Signal roundOfHits(double sampleRate)
    {
        Signal mix(static_cast<std::size_t>(2.5 * sampleRate));
        for (int lane = 0; lane < core::laneCount; ++lane)
            addBurst(mix, std::llround(hitSample(lane, sampleRate)), laneHz[lane], sampleRate);
        return mix;
    }

    /// How many of `played` are the lane's note within 15 ms of `expected`, with the hat and toms unarticulated.
    static std::ptrdiff_t onTime(const std::vector<NoteOn>& played, int lane, double expected, double sampleRate)
    {
        constexpr core::PerLane<int> laneNotes{36, 38, 42, 45, 51, 49};
        return std::ranges::count_if(played, [&](NoteOn on) {
            return on.note == laneNotes[lane] && std::abs(on.time - expected) < 0.015 * sampleRate;
        });
    }

    Rendered bounce(const Signal& input) { return host.bounce(input); }

    Signal playLive(const Signal& input) { return playLiveWithNotes(input).channels[0]; }

    /// Real time as far as the processor can tell, but never faster than the worker, however busy the machine is.
    Rendered playLiveWithNotes(const Signal& input)
    {
        const auto& worker = *processor.kit().feed().worker();
        const auto& feed = processor.kit().feed();
        const int frames = processor.getBlockSize();
        const auto hasKeptUp = [&] {
            return state() == PipelineState::SingleLane || state() == PipelineState::HandingBack ||
                   (!worker.isResyncing() && worker.availableOutput() >= feed.deficit + 2 * frames);
        };
        Rendered output{.channels = {Signal{}}};
        for (std::size_t at = 0; at + frames <= input.size(); at += frames) {
            EXPECT_TRUE(pumpUntil(hasKeptUp));
            const auto block = host.play(std::span(input).subspan(at, frames));
            append(output.channels, block);
            output.midi.addEvents(block.midi, 0, -1, static_cast<int>(at));
            processor.timerCallback();
        }
        return output;
    }

    /// The song of a round of hits: it plays for half the stems' latency before the timer has had a turn, so that the
    /// stems are not in the signal path yet however far the worker has come, then on while the worker keeps up. The
    /// notes, and the frames played while the models loaded.
    /// `meanwhile` runs after the frames played while the models loaded.
    std::pair<std::vector<NoteOn>, int> playAFirstPlayThatBeginsWhileTheModelsLoad(
        double sampleRate = rate, const std::function<void()>& meanwhile = nullptr)
    {
        const auto [rendered, parkedFrames] =
            playAFirstPlayThatBeginsWhileTheModelsLoadWithOutput(sampleRate, meanwhile);
        return {noteOnsOf(rendered.midi), parkedFrames};
    }

    /// As above, with what the play rendered once the models ran, timed from where they did.
    std::pair<Rendered, int> playAFirstPlayThatBeginsWhileTheModelsLoadWithOutput(
        double sampleRate = rate, const std::function<void()>& meanwhile = nullptr)
    {
        const int frames = processor.getBlockSize();
        Signal song = roundOfHits(sampleRate);
        song.resize(song.size() + static_cast<std::size_t>(processor.getLatencySamples()));

        const int parkedFrames = processor.kit().feed().latency() / 2 / frames * frames;
        EXPECT_GT(parkedFrames, hitSample(0, sampleRate) + 0.02 * sampleRate);
        juce::AudioBuffer<float> block(
            std::max(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), frames);
        juce::MidiBuffer midi;
        for (int at = 0; at < parkedFrames; at += frames) {
            block.clear();
            for (int channel = 0; channel < processor.getTotalNumInputChannels(); ++channel)
                block.copyFrom(channel, 0, song.data() + at, frames);
            processor.processBlock(block, midi);
            host.positionSamples += frames;
            EXPECT_TRUE(midi.isEmpty());
        }
        EXPECT_FALSE(processor.kit().isSeparating());
        if (meanwhile)
            meanwhile();
        waitForWorker();

        auto rendered = playLiveWithNotes(Signal(song.begin() + parkedFrames, song.end()));
        EXPECT_TRUE(processor.kit().isSeparating());
        return {std::move(rendered), parkedFrames};
    }

    void waitForWorker()
    {
        processor.timerCallback();
        ASSERT_TRUE(pumpUntil([&] { return !processor.kit().kitMapStatus().workerStarting; }));
    }

    PipelineState state() { return processor.kit().pipelineStatus().state; }

    /// How far `output` is from `input` delayed by the reported latency, over its last tenth of a second.
    double residualDb(const Signal& output, const Signal& input)
    {
        const auto expected = delayed(input, static_cast<std::size_t>(processor.getLatencySamples()));
        return errorDb(std::span(output).last(rate / 10), std::span(expected).last(rate / 10));
    }

    const std::string modelFolder = kitsense::modelFolderCandidates().front();
};

} // namespace

TEST_F(KitModeTest, ABounceWaitsForTheModelsAndPlaysEachLaneOnTimeFromItsFirstHit)
{
    enterKitMode(setForEachLane());
    set("hat.art.auto", 0.0f);
    set("toms.art.auto", 0.0f);

    for (const auto& [sampleRate, frames] : {std::pair{44100.0, 64}, {48000.0, 512}, {96000.0, 8192}}) {
        SCOPED_TRACE(sampleRate);
        host.prepare(sampleRate, frames, true);
        const int latency = processor.getLatencySamples();
        const auto rendered = bounce(roundOfHits(sampleRate));
        EXPECT_EQ(processor.getLatencySamples(), latency) << "the host had been told before it began";

        const auto played = noteOnsOf(rendered.midi);
        for (int lane = 0; lane < core::laneCount; ++lane) {
            const double expected = hitSample(lane, sampleRate) + latency;
            EXPECT_EQ(onTime(played, lane, expected, sampleRate), 1) << lane << testing::PrintToString(played);

            const auto laneOutput =
                std::span(rendered.channels[2 + 2 * lane]).subspan(static_cast<std::size_t>(expected));
            EXPECT_GT(peak(laneOutput.first(static_cast<std::size_t>(0.05 * sampleRate))), 0.01f) << lane;
        }
        stop();
        host.positionSamples *= 10; // to a part of the song that the map does not know at the next rate either
    }

    const auto clip = processor.clips().exportLaneMidiClip(core::Lane::Toms);
    EXPECT_EQ(clip.getFileName(), "Kit.mid");
    EXPECT_TRUE(processor.clips().isLaneMidiClipCurrent());
    context.map.rebuildMap();
    EXPECT_FALSE(processor.clips().isLaneMidiClipCurrent());
}

// A host that gives no blocks before its transport starts: separators that are ready by then hear the song's first
// strokes, as a bounce does.
TEST_F(KitModeTest, AFirstPlayInRealTimeAfterTheModelsAreReadyPlaysEachLaneFromItsFirstHit)
{
    enterKitMode(setForEachLane());
    set("hat.art.auto", 0.0f);
    set("toms.art.auto", 0.0f);
    host.prepare(rate, blockSize);
    waitForWorker();

    const int latency = processor.getLatencySamples();
    Signal song = roundOfHits(rate);
    song.resize(song.size() + static_cast<std::size_t>(latency));

    const auto played = noteOnsOf(playLiveWithNotes(song).midi);
    for (int lane = 0; lane < core::laneCount; ++lane)
        EXPECT_EQ(onTime(played, lane, hitSample(lane, rate) + latency, rate), 1)
            << lane << testing::PrintToString(played);
}

// A host that plays at once after its prepare: the strokes that came while the separator was still loading, and whose
// stems are still due within the latency, are played where the host expects them.
TEST_F(KitModeTest, AFirstPlayInRealTimeThatBeginsWhileTheModelsLoadPlaysEachLaneFromItsFirstHit)
{
    enterKitMode(setForEachLane());
    set("hat.art.auto", 0.0f);
    set("toms.art.auto", 0.0f);
    host.prepare(rate, blockSize);

    const auto [played, parkedFrames] = playAFirstPlayThatBeginsWhileTheModelsLoad();
    const int latency = processor.getLatencySamples();
    for (int lane = 0; lane < core::laneCount; ++lane)
        EXPECT_EQ(onTime(played, lane, hitSample(lane, rate) + latency - parkedFrames, rate), 1)
            << lane << testing::PrintToString(played);
}

// A host that is told a new latency while it plays prepares again and plays on, as a host does when Kit mode comes in
// mid-play: the strokes parked before that prepare still play where the host expects them, and once only.
TEST_F(KitModeTest, AStrokeParkedBeforeAPrepareInTheMiddleOfAPlayStillPlaysOnTime)
{
    enterKitMode(setForEachLane());
    host.prepare(rate, blockSize);
    const auto [played, parkedFrames] =
        playAFirstPlayThatBeginsWhileTheModelsLoad(rate, [&] { host.prepare(rate, blockSize); });
    const double expected = hitSample(0, rate) + processor.getLatencySamples() - parkedFrames;
    EXPECT_EQ(onTime(played, 0, expected, rate), 1) << testing::PrintToString(played);
    EXPECT_EQ(std::ranges::count(played, 36, &NoteOn::note), 1) << testing::PrintToString(played);
}

// A play that goes on elsewhere after such a prepare hears nothing of what was parked before it.
TEST_F(KitModeTest, APlayThatGoesOnElsewhereAfterAPrepareForgetsWhatWasParked)
{
    enterKitMode(setForEachLane());
    host.prepare(rate, blockSize);
    const auto played = playAFirstPlayThatBeginsWhileTheModelsLoad(rate, [&] {
                            host.prepare(rate, blockSize);
                            host.positionSamples += 10 * rate;
                        }).first;
    EXPECT_EQ(std::ranges::count(played, 36, &NoteOn::note), 0) << testing::PrintToString(played);
    EXPECT_EQ(std::ranges::count(played, 42, &NoteOn::note), 1) << "the hat came after: " << testing::PrintToString(played);
}

// The separator hears what was parked a share at a time, and the blocks that come meanwhile queue up behind it: no
// block hands it much more than its own share, none reads more stems than its own, and the first strokes still come
// on time.
TEST_F(KitModeTest, TheInputParkedWhileTheModelsLoadReachesTheSeparatorAFewBlocksAtATime)
{
    enterKitMode(setForEachLane());
    for (const auto& [sampleRate, frames] : {std::pair{44100.0, 64}, {96000.0, 128}}) {
        SCOPED_TRACE(sampleRate);
        host.prepare(sampleRate, frames);
        const auto& stats = processor.kit().feed().worker()->stats();
        std::uint64_t pushedBefore = 0, readBefore = 0, mostPushed = 0, mostRead = 0;
        host.withBlock = [&] { pushedBefore = stats.pushedFrames, readBefore = stats.readFrames; };
        host.betweenBlocks = [&] {
            mostPushed = std::max(mostPushed, stats.pushedFrames - pushedBefore);
            mostRead = std::max(mostRead, stats.readFrames - readBefore);
        };

        const auto [played, parkedFrames] = playAFirstPlayThatBeginsWhileTheModelsLoad(sampleRate);
        const auto share = static_cast<std::uint64_t>((StemFeed::catchUpPace + 1) * frames);
        EXPECT_GT(parkedFrames, 2 * share) << "the parked input takes several blocks";
        EXPECT_LE(mostPushed, share);
        EXPECT_LE(mostRead, static_cast<std::uint64_t>(kitsense::separatedCount * frames)) << "late stems go unmade";
        const double expected = hitSample(0, sampleRate) + processor.getLatencySamples() - parkedFrames;
        EXPECT_EQ(onTime(played, 0, expected, sampleRate), 1) << testing::PrintToString(played);

        host.withBlock = host.betweenBlocks = nullptr;
        stop();
        host.positionSamples = 0;
    }
}

// The separator hears the parked input on the hops that it would have heard it on had it been ready from the play's
// first block, so the parked strokes' stems, and each lane's sound of them, are a straight play's.
TEST_F(KitModeTest, StrokesPlayedWhileTheModelsLoadSoundAsInAPlayThatFoundThemReady)
{
    enterKitModeWithTheOriginalSound();
    host.prepare(rate, blockSize);
    const auto [parkedPlay, parkedFrames] = playAFirstPlayThatBeginsWhileTheModelsLoadWithOutput();
    const int latency = processor.getLatencySamples();
    const auto hopFrames = std::lround(processor.kit().feed().worker()->hopSeconds() * rate);
    ASSERT_NE(std::lround(hitSample(0, rate)) / blockSize * blockSize % hopFrames, 0)
        << "the first block with sound begins between two hops";

    RunningInstance ready;
    ready.host.restoreState(stateOf({parametersChunk({{"input.mode", 2.0f}}), laneSetsChunk(setForEachLane())}));
    for (int lane = 0; lane < core::laneCount; ++lane)
        ready.set(params::laneParamId(lane, "blend"), 0.0f);
    ready.host.prepare(rate, blockSize);
    ready.processor.timerCallback();
    ASSERT_TRUE(pumpUntil([&] { return !ready.processor.kit().kitMapStatus().workerStarting; }));
    ASSERT_EQ(ready.processor.getLatencySamples(), latency);
    const auto& worker = *ready.processor.kit().feed().worker();
    const auto& feed = ready.processor.kit().feed();
    Signal song = roundOfHits(rate);
    song.resize(song.size() + static_cast<std::size_t>(latency));
    std::vector<Signal> straightPlay;
    for (std::size_t at = 0; at + blockSize <= song.size(); at += blockSize) {
        ASSERT_TRUE(pumpUntil([&] {
            return !worker.isResyncing() && worker.availableOutput() >= feed.deficit + 2 * blockSize;
        }));
        append(straightPlay, ready.host.play(std::span(song).subspan(at, blockSize)));
        ready.processor.timerCallback();
    }

    // The kick's stroke came while the models loaded, the others after; each lane's stem is its own frequency.
    for (int lane = 0; lane < core::laneCount; ++lane) {
        SCOPED_TRACE(lane);
        const auto from = static_cast<std::size_t>(hitSample(lane, rate)) + latency;
        const auto length = static_cast<std::size_t>(0.1 * rate);
        const auto parkedStroke = std::span(parkedPlay.channels[2 + 2 * lane]).subspan(from - parkedFrames, length);
        const auto straightStroke = std::span(straightPlay[2 + 2 * lane]).subspan(from, length);
        ASSERT_GT(peak(straightStroke), 0.01f);
        EXPECT_LT(errorDb(parkedStroke, straightStroke), -30.0);
    }
}

// Ardour activates a plug-in before it gives it its state, from its own thread, then reads the latency once and
// pre-rolls its export by that figure: the figure it reads right after the restore must be the one the bounce keeps.
TEST_F(KitModeTest, AHostThatReadsTheLatencyOnceAfterTheRestoreBouncesWithIt)
{
    enum class Restored { BeforeThePrepare, AfterItOnTheMessageThread, AfterItOnTheHostsThread };
    const auto kitState =
        stateOf({parametersChunk({{"input.mode", 2.0f}, {"hat.art.auto", 0.0f}, {"toms.art.auto", 0.0f}}),
                 laneSetsChunk(setForEachLane())});
    const auto input = roundOfHits(rate);

    for (const auto restored :
         {Restored::BeforeThePrepare, Restored::AfterItOnTheMessageThread, Restored::AfterItOnTheHostsThread}) {
        SCOPED_TRACE(static_cast<int>(restored));
        RunningInstance fresh;
        auto& on = fresh.host;
        if (restored == Restored::BeforeThePrepare)
            on.restoreState(kitState);
        on.prepare(rate, blockSize, true);
        if (restored == Restored::AfterItOnTheMessageThread)
            on.restoreState(kitState);
        if (restored == Restored::AfterItOnTheHostsThread)
            std::async(std::launch::async, [&] { on.restoreState(kitState); }).get();
        const int latency = on.plugin().getLatencySamples();

        on.positionSamples = 0;
        const auto notes = noteOnsOf(on.bounce(input).midi);
        EXPECT_EQ(latency, lookahead + fresh.processor.kit().feed().latency());
        EXPECT_EQ(on.plugin().getLatencySamples(), latency) << "the host had been told before it began";
        for (int lane = 0; lane < core::laneCount; ++lane)
            EXPECT_EQ(onTime(notes, lane, hitSample(lane, rate) + latency, rate), 1)
                << lane << testing::PrintToString(notes);
    }
}

// A host that bounces on its message thread gives the timer no turn before the first blocks: the stems that the
// prepare reported come in with it, so the bounce is the kit's from its first block, where the host expects it.
TEST_F(KitModeTest, ABounceOnTheMessageThreadRightAfterThePreparePlaysTheKitFromItsFirstBlock)
{
    enterKitModeWithTheOriginalSound();
    host.prepare(rate, blockSize, true);
    const int latency = processor.getLatencySamples();
    const auto input = roundOfHits(rate);
    Signal song = input;
    song.resize(input.size() + static_cast<std::size_t>(latency));

    const auto rendered = host.play(song);
    EXPECT_EQ(processor.getLatencySamples(), latency) << "the host had been told before it began";
    EXPECT_LT(errorDb(rendered.channels[0], delayed(song, static_cast<std::size_t>(latency))), -40.0);
    const auto kickOut =
        std::span(rendered.channels[2]).subspan(static_cast<std::size_t>(hitSample(0, rate)) + latency);
    EXPECT_GT(peak(kickOut.first(static_cast<std::size_t>(0.05 * rate))), 0.01f);
}

TEST_F(KitModeTest, TheStemsComeInAndGoDuringPlaybackAtTheReportedLatency)
{
    const auto input = noise(200 * blockSize);
    enterKitModeWithTheOriginalSound();
    set("input.mode", 1.0f);
    host.prepare(rate, blockSize);
    playLive(input);

    set("input.mode", 2.0f);
    waitForWorker();
    EXPECT_TRUE(processor.kit().isKitPreparing());
    EXPECT_EQ(processor.getLatencySamples(), lookahead) << "not while it can be heard";

    EXPECT_LT(residualDb(playLive(input), input), -100.0);
    EXPECT_EQ(state(), PipelineState::Running);
    EXPECT_FALSE(processor.kit().isKitPreparing());
    const int kitLatency = lookahead + processor.kit().feed().worker()->latencySamples();
    EXPECT_EQ(processor.getLatencySamples(), kitLatency);
    // The worker knows where its GPU verdicts go, so its self-test decided; a software device is never used.
    const int selfTest = processor.kit().feed().worker()->selfTest().outcome;
    EXPECT_TRUE(selfTest != 0 && selfTest != 2) << selfTest;

    // The host compensated the look-ahead when its play began, so the lane goes back to where it plays without stems.
    set("input.mode", 1.0f);
    EXPECT_LT(residualDb(playLive(input), input), -100.0);
    EXPECT_EQ(state(), PipelineState::SingleLane);
    EXPECT_FALSE(processor.kit().isSeparating());
    EXPECT_EQ(processor.getLatencySamples(), lookahead);

    host.playing = false;
    playLive(Signal(rate));
    EXPECT_EQ(processor.getLatencySamples(), lookahead);
}

// The host compensated the stems' latency when its play began, so the lane plays on at it until the host stops.
TEST_F(KitModeTest, LeavingKitModeDuringAPlayThatBeganInItKeepsTheStemsTillTheStop)
{
    const auto input = noise(200 * blockSize);
    enterKitModeWithTheOriginalSound();
    host.prepare(rate, blockSize);
    waitForWorker();
    const int kitLatency = lookahead + processor.kit().feed().worker()->latencySamples();
    ASSERT_EQ(processor.getLatencySamples(), kitLatency);
    playLive(input);
    ASSERT_EQ(state(), PipelineState::Running);

    set("input.mode", 1.0f);
    const auto output = playLive(input);
    const auto expected = delayed(input, static_cast<std::size_t>(kitLatency));
    EXPECT_LT(errorDb(std::span(output).last(rate / 10), std::span(expected).last(rate / 10)), -100.0);
    EXPECT_EQ(state(), PipelineState::SingleLane);
    EXPECT_TRUE(processor.kit().isSeparating());
    EXPECT_EQ(processor.getLatencySamples(), kitLatency);

    host.playing = false;
    playLive(Signal(rate));
    EXPECT_FALSE(processor.kit().isSeparating());
    EXPECT_EQ(processor.getLatencySamples(), lookahead);
}

TEST_F(KitModeTest, TheInputStandsInWhileTheStemsAreMissing)
{
    const auto input = noise(200 * blockSize);
    enterKitModeWithTheOriginalSound();
    host.prepare(rate, blockSize);
    waitForWorker();
    playLive(input);

    juce::AudioBuffer<float> block(14, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    block.clear();
    {
        const AllocationGuard guard;
        processor.processBlock(block, midi);
    }
    host.positionSamples += blockSize;

    processor.kit().feed().onHold = true;
    const auto output = host.play(input).channels[0];
    EXPECT_EQ(processor.kit().pipelineStatus().fallbacks, 1);
    EXPECT_LT(residualDb(output, input), -6.0);
}

// Also when the restore came after the prepare and claimed the stems' latency at once.
TEST_F(KitModeTest, AModelThatCannotBeLoadedHoldsNothingUp)
{
    juce::File(modelFolder + "/weights.rsk").replaceWithText("not a model");
    for (const bool restoredFirst : {true, false}) {
        SCOPED_TRACE(restoredFirst);
        RunningInstance fresh;
        auto& on = fresh.host;
        const auto kitState = stateOf({parametersChunk({{"input.mode", 2.0f}})});
        if (restoredFirst)
            on.restoreState(kitState);
        on.prepare(rate, blockSize, true);
        if (!restoredFirst)
            std::async(std::launch::async, [&] { on.restoreState(kitState); }).get();

        const auto input = noise(rate);
        const auto output = on.bounce(input).channels[0];
        fresh.processor.timerCallback();

        EXPECT_TRUE(fresh.processor.kit().kitMapStatus().workerFailed);
        EXPECT_FALSE(fresh.processor.kit().isKitPreparing());
        EXPECT_EQ(on.plugin().getLatencySamples(), lookahead);
        EXPECT_LT(errorDb(output, delayed(input, lookahead)), -100.0);
    }
}

// A host runs blocks of its own before an export begins, as many as its timing gives, and the separator hears them:
// blocks with the transport stopped, or, as Ardour fills its latency, the song's start played on in blocks that all
// stand at the export's start, after which the export reads the song ahead by the latency.
TEST_F(KitModeTest, ABounceSoundsTheSameHoweverLongTheHostRanBeforeItsTransportStarted)
{
    enum class Before { StoppedOffline, StoppedInRealTime, LatencyFilledInPlace };
    const auto sets = setForEachLane();
    const auto input = roundOfHits(rate);
    const auto render = [&](RunningInstance& instance, int blocksBefore, Before before) {
        auto& on = instance.host;
        on.restoreState(stateOf({parametersChunk({{"input.mode", 2.0f}}), laneSetsChunk(sets)}));
        on.prepare(rate, blockSize, before != Before::StoppedInRealTime);
        on.playing = false;
        for (int block = 0; block < blocksBefore; ++block) {
            on.positionSamples = 0;
            on.bounce(Signal(blockSize));
        }
        on.plugin().setNonRealtime(true);
        on.playing = true;
        const auto latency = static_cast<std::size_t>(on.plugin().getLatencySamples());
        Signal song = input;
        song.resize(input.size() + latency);
        Rendered whole{.channels = std::vector<Signal>(1)};
        std::size_t heard = 0;
        if (before == Before::LatencyFilledInPlace)
            for (; heard < latency; heard += blockSize) {
                on.positionSamples = 0;
                const auto part = on.bounce(std::span(song).subspan(heard, std::min<std::size_t>(blockSize, latency - heard)));
                whole.midi.addEvents(part.midi, 0, -1, static_cast<int>(heard));
                whole.channels[0].insert(whole.channels[0].end(), part.channels[0].begin(), part.channels[0].end());
            }
        heard = std::min(heard, latency);
        on.positionSamples = 0;
        const auto rest = on.bounce(std::span(song).subspan(heard));
        whole.midi.addEvents(rest.midi, 0, -1, static_cast<int>(heard));
        whole.channels[0].insert(whole.channels[0].end(), rest.channels[0].begin(), rest.channels[0].end());
        return whole;
    };

    const auto expected = render(*this, 0, Before::StoppedOffline);
    ASSERT_GT(peak(expected.channels[0]), 0.01f);
    for (const auto& [blocksBefore, before] : {std::pair{3, Before::StoppedOffline},
                                               {47, Before::StoppedOffline},
                                               {7, Before::StoppedInRealTime},
                                               {120, Before::StoppedInRealTime},
                                               {0, Before::LatencyFilledInPlace},
                                               {5, Before::LatencyFilledInPlace}}) {
        SCOPED_TRACE(testing::Message() << blocksBefore << " blocks, case " << static_cast<int>(before));
        RunningInstance fresh;
        const auto rendered = render(fresh, blocksBefore, before);
        EXPECT_LT(errorDb(rendered.channels[0], expected.channels[0]), -120.0);
        EXPECT_EQ(noteOnsOf(rendered.midi), noteOnsOf(expected.midi));
    }
}

// Ardour fills less than the whole latency before an export, in blocks of its size and a short one, all standing at
// the export's start, and the first stroke of the song falls among them: the export still plays it, in its place.
TEST_F(KitModeTest, AStrokeInTheHostsLatencyFillIsInTheExport)
{
    const auto sets = setForEachLane();
    constexpr int snare = 1;
    constexpr double strokeSeconds[] = {0.1, 0.75};
    for (const int frames : {256, 1024}) {
        SCOPED_TRACE(frames);
        RunningInstance fresh;
        auto& on = fresh.host;
        on.restoreState(stateOf({parametersChunk({{"input.mode", 2.0f}}), laneSetsChunk(sets)}));
        on.prepare(rate, frames, true);
        on.playing = true;
        const auto latency = static_cast<std::size_t>(on.plugin().getLatencySamples());
        const auto fillFrom = static_cast<std::size_t>(0.05 * rate);
        ASSERT_GT(latency, static_cast<std::size_t>(strokeSeconds[0] * rate));
        Signal song(static_cast<std::size_t>(1.25 * rate) + 2 * latency);
        for (const double seconds : strokeSeconds)
            addBurst(song, std::llround(seconds * rate), laneHz[snare], rate);

        for (std::size_t at = fillFrom; at < latency; at += static_cast<std::size_t>(frames)) {
            on.positionSamples = 0;
            on.bounce(std::span(song).subspan(at, std::min<std::size_t>(frames, latency - at)));
        }
        on.positionSamples = 0;
        const auto notes = noteOnsOf(on.bounce(std::span(song).subspan(latency, song.size() - 2 * latency)).midi);

        ASSERT_EQ(notes.size(), std::size(strokeSeconds)) << testing::PrintToString(notes);
        for (std::size_t stroke = 0; stroke < notes.size(); ++stroke) {
            EXPECT_EQ(notes[stroke].note, notes[0].note);
            EXPECT_NEAR(notes[stroke].time, strokeSeconds[stroke] * rate, 0.015 * rate);
        }
    }
}

// A host may begin a bounce with a short block, as long as its latency leaves of its block size: Ardour's exports of one
// session begin with one length one time and another the next. The separator's silence before the song is the same
// all the same, so the song falls among its hops as it always does, and every hit sounds alike.
TEST_F(KitModeTest, ABounceSoundsTheSameWhateverLengthTheHostsFirstBlockHas)
{
    const auto sets = setForEachLane();
    const auto render = [&](RunningInstance& instance, int firstFrames) {
        auto& on = instance.host;
        on.restoreState(stateOf({parametersChunk({{"input.mode", 2.0f}}), laneSetsChunk(sets)}));
        on.prepare(rate, blockSize, true);
        on.playing = true;
        on.positionSamples = 0;
        Signal song = roundOfHits(rate);
        song.resize(song.size() + static_cast<std::size_t>(on.plugin().getLatencySamples()));

        auto whole = on.bounce(std::span(song).first(static_cast<std::size_t>(firstFrames)));
        const auto rest = on.bounce(std::span(song).subspan(static_cast<std::size_t>(firstFrames)));
        for (std::size_t channel = 0; channel < whole.channels.size(); ++channel)
            whole.channels[channel].insert(whole.channels[channel].end(), rest.channels[channel].begin(),
                                           rest.channels[channel].end());
        whole.midi.addEvents(rest.midi, 0, -1, firstFrames);
        return whole;
    };

    const auto expected = render(*this, blockSize);
    ASSERT_GT(peak(expected.channels[0]), 0.01f);
    for (const int firstFrames : {256, 272, 1}) {
        SCOPED_TRACE(firstFrames);
        RunningInstance fresh;
        const auto rendered = render(fresh, firstFrames);
        EXPECT_LT(errorDb(rendered.channels[0], expected.channels[0]), -120.0);
        EXPECT_EQ(noteOnsOf(rendered.midi), noteOnsOf(expected.midi));
    }
}

// A take that begins in digital silence keeps its first hit whole, attack and all, whatever the host's block size:
// the silence in which the lanes wait for the track is no stem missing, so nothing holds them out once it begins.
TEST_F(KitModeTest, ATakeThatBeginsInSilenceSoundsTheSameAtAnyBlockSize)
{
    const auto sets = setForEachLane();
    std::size_t latency = 0;
    const auto render = [&](int frames) {
        RunningInstance fresh;
        auto& on = fresh.host;
        on.restoreState(stateOf({parametersChunk({{"input.mode", 2.0f}}), laneSetsChunk(sets)}));
        on.prepare(rate, frames, true);
        on.playing = true;
        on.positionSamples = 0;
        latency = static_cast<std::size_t>(on.plugin().getLatencySamples());
        Signal take = roundOfHits(rate);
        take.resize(take.size() + latency);
        return on.bounce(take).channels[0];
    };
    const auto firstHit = [&](const Signal& output) {
        const auto kickAt = latency + static_cast<std::size_t>(hitSample(0, rate));
        return std::span(output).subspan(kickAt - static_cast<std::size_t>(0.01 * rate),
                                         static_cast<std::size_t>(0.05 * rate));
    };

    const auto expected = render(64);
    ASSERT_GT(peak(firstHit(expected)), 0.01f);
    for (const int frames : {1536, 4096}) {
        SCOPED_TRACE(frames);
        const auto rendered = render(frames);
        EXPECT_LT(errorDb(firstHit(rendered), firstHit(expected)), -120.0);
        EXPECT_LT(errorDb(rendered, expected), -120.0);
    }
}

// Played in real time in blocks of 2048, a hard tom and the soft ones on its ring keep the notes of the bounce: a block
// that long runs the kit model at once, where its own thread would bring the block's events after they were due.
TEST_F(KitModeTest, PlayedLiveInLongBlocksTheNotesAreTheBouncesAndNoneIsLate)
{
    using drums::Drum;
    constexpr int frames = 2048;
    constexpr float tomHz = 165.0f;
    std::vector<drums::Note> notes{{0.4, {.drum = Drum::Kick, .force = 0.9f}},
                                   {0.8, {.drum = Drum::Tom, .force = 1.0f, .pitchHz = tomHz}},
                                   {0.878, {.drum = Drum::Tom, .force = 0.35f, .pitchHz = tomHz}}};
    for (int at = 0; at < 4; ++at) {
        notes.push_back({1.6 + 0.5 * at, {.drum = Drum::Tom, .force = 0.8f, .seed = 3u + at, .pitchHz = tomHz}});
        notes.push_back({1.6 + 0.5 * at, {.drum = Drum::Snare, .force = 0.25f, .seed = 7u + at}});
    }
    std::ranges::sort(notes, {}, &drums::Note::seconds);
    const auto track = drums::renderTrack(notes, rate, 4.0);
    const auto sets = setForEachLane();

    const auto play = [&](bool offline) {
        RunningInstance fresh;
        auto& on = fresh.host;
        on.restoreState(stateOf({parametersChunk({{"input.mode", 2.0f}}), laneSetsChunk(sets)}));
        on.prepare(rate, frames, offline);
        auto& worker = *fresh.processor.kit().feed().worker();
        const auto stemsCome = [&] {
            const PipelineState state = fresh.processor.kit().pipelineStatus().state;
            return state == PipelineState::SingleLane || state == PipelineState::HandingBack ||
                   (!worker.isResyncing() && worker.availableOutput() >= 2 * frames);
        };
        on.playing = false;
        for (int block = 0; block < 400; ++block) {
            pumpUntil(stemsCome);
            on.play(Signal(static_cast<std::size_t>(frames)));
            fresh.processor.timerCallback();
        }
        Signal song(track.mix.begin(), track.mix.end());
        song.resize(song.size() + static_cast<std::size_t>(on.plugin().getLatencySamples()) + 8192);
        on.playing = true;
        on.positionSamples = 0;
        Rendered rendered;
        if (offline)
            rendered = on.bounce(song);
        for (std::size_t at = 0; !offline && at + frames <= song.size(); at += frames) {
            pumpUntil(stemsCome);
            const auto part = on.play(std::span(song).subspan(at, frames));
            rendered.midi.addEvents(part.midi, 0, -1, static_cast<int>(at));
            fresh.processor.timerCallback();
        }
        const auto late = fresh.context.engine.laneBank().kit.model.counters().lateClamps.load();
        fresh.stop();
        return std::pair{noteOnsOf(rendered.midi), late};
    };

    const auto [bounced, lateInBounce] = play(true);
    const auto [live, lateLive] = play(false);
    ASSERT_FALSE(bounced.empty());
    EXPECT_EQ(live, bounced);
    EXPECT_EQ(lateLive, 0u);
    EXPECT_EQ(lateInBounce, 0u);
}

// The same take played again after the host changed the rate: each stroke comes from the kit map, carried to the new
// rate, or from what the kit hears there, never from both, as at one rate.
TEST_F(KitModeTest, TheSameTakeAtANewRatePlaysEachStrokeOnce)
{
    const auto sets = setForEachLane();
    const auto notes = drums::rockBeat(4, 112.0, 0.5);
    const auto bounceAt = [&](RunningInstance& instance, double sampleRate) {
        auto& on = instance.host;
        on.prepare(sampleRate, blockSize, true);
        on.positionSamples = 0;
        auto take = drums::renderTrack(notes, sampleRate, 9.0).mix;
        take.resize(take.size() + static_cast<std::size_t>(on.plugin().getLatencySamples()));
        const auto rendered = on.bounce(take);
        instance.stop();
        pumpUntil([&] { return instance.context.finishPool.isIdle(); });
        return noteOnsOf(rendered.midi);
    };
    const auto inKitMode = [&](RunningInstance& instance) {
        instance.host.restoreState(
            stateOf({parametersChunk({{"input.mode", 2.0f}, {"hat.art.auto", 0.0f}, {"toms.art.auto", 0.0f}}),
                     laneSetsChunk(sets)}));
    };
    // Each lane has a note of its own, and the take's strokes on one drum lie 130 ms apart or more.
    using Pairs = std::vector<std::pair<NoteOn, NoteOn>>;
    const auto playedTwice = [](const std::vector<NoteOn>& played) {
        constexpr int tenMs = 480;
        Pairs twice;
        for (auto on = played.begin(); on != played.end(); ++on)
            for (auto next = std::next(on); next != played.end() && next->time - on->time < tenMs; ++next)
                if (next->note == on->note)
                    twice.emplace_back(*on, *next);
        return twice;
    };

    RunningInstance atOneRate;
    inKitMode(atOneRate);
    bounceAt(atOneRate, 48000.0);
    const auto expected = bounceAt(atOneRate, 48000.0);
    ASSERT_GT(expected.size(), 150u);
    ASSERT_EQ(playedTwice(expected), Pairs{});

    RunningInstance moved;
    inKitMode(moved);
    bounceAt(moved, 44100.0);
    const auto played = bounceAt(moved, 48000.0);
    EXPECT_EQ(playedTwice(played), Pairs{});
    EXPECT_NEAR(static_cast<double>(played.size()), static_cast<double>(expected.size()), expected.size() / 25.0);
}

// On a busy machine each step of the models' loading takes its seconds: all of them together take longer than the
// separator's patience, each of them far less. The bounce waits them out and sounds as it does at rest. A machine on
// which the hit model's loading stands still for longer than the patience gets a bounce with the stems that came in
// at the prepare but without that model, and the log says so.
TEST_F(KitModeTest, ABounceWaitsForModelsThatLoadSlowlyButSteadily)
{
    const auto sets = setForEachLane();
    const auto input = roundOfHits(rate);
    enum class Machine { AtRest, SlowButMoving, StandingStill };
    const auto render = [&](RunningInstance& instance, Machine machine) {
        auto& on = instance.host;
        on.restoreState(stateOf({parametersChunk({{"input.mode", 2.0f}}), laneSetsChunk(sets)}));
        on.prepare(rate, blockSize, true);
        on.playing = true;
        on.positionSamples = 0;
        Signal song = input;
        song.resize(input.size() + static_cast<std::size_t>(on.plugin().getLatencySamples()));

        auto& kit = instance.processor.kit();
        const auto step = [&] {
            const auto* worker = kit.feed().worker();
            return std::tuple{worker->state(), worker->currentPhase(), instance.context.engine.kitSense().status(),
                              kit.isSeparating()};
        };
        auto seen = step();
        auto rendered = std::async(std::launch::async, [&] { return on.play(song); });
        const auto done = [&] { return rendered.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
        // The worker has started with the prepare, and the rest of the models come on the message thread: where the
        // loading stands still, that thread comes round only once the bounce has given up waiting for them.
        for (const auto began = std::chrono::steady_clock::now();
             machine == Machine::StandingStill && kit.pipelineStatus().offlineTimeouts == 0 && !done() &&
             std::chrono::steady_clock::now() - began < std::chrono::minutes(2);
             std::this_thread::sleep_for(std::chrono::milliseconds(1)))
            if (kit.pipelineStatus().waitingOffline)
                instance.clock.advanceMs(11000.0);
        pumpUntil([&] {
            const bool stepped = std::exchange(seen, step()) != seen;
            if (kit.pipelineStatus().waitingOffline && machine == Machine::SlowButMoving && stepped)
                instance.clock.advanceMs(3000.0);
            if (kit.pipelineStatus().waitingOffline && machine == Machine::StandingStill)
                instance.clock.advanceMs(11000.0);
            return done();
        });
        instance.processor.timerCallback();
        return rendered.get();
    };

    std::atomic<int> fallbacksLogged{0};
    std::atomic<int> withoutStemsLogged{0};
    log::setLineObserver([&](std::string_view line) {
        fallbacksLogged += line.find("An offline render in kit mode went on") != std::string_view::npos;
        withoutStemsLogged += line.find("went on without the separated stems") != std::string_view::npos;
    });

    const auto atRest = render(*this, Machine::AtRest);
    EXPECT_GT(peak(atRest.channels[0]), 0.01f);
    EXPECT_EQ(processor.kit().pipelineStatus().offlineTimeouts, 0);

    {
        RunningInstance busy;
        const auto rendered = render(busy, Machine::SlowButMoving);
        EXPECT_EQ(busy.processor.kit().pipelineStatus().offlineTimeouts, 0);
        EXPECT_LT(errorDb(rendered.channels[0], atRest.channels[0]), -120.0);
        EXPECT_EQ(noteOnsOf(rendered.midi), noteOnsOf(atRest.midi));
        EXPECT_EQ(fallbacksLogged.load(), 0);
    }
    {
        RunningInstance stalled;
        const auto rendered = render(stalled, Machine::StandingStill);
        EXPECT_EQ(stalled.processor.kit().pipelineStatus().offlineTimeouts, 1);
        EXPECT_TRUE(stalled.processor.kit().isSeparating());
        EXPECT_GT(peak(rendered.channels[0]), 0.01f);
        EXPECT_EQ(fallbacksLogged.load(), 1);
        EXPECT_EQ(withoutStemsLogged.load(), 0);
    }
    log::setLineObserver({});
}

// What a playback captured goes into the map on the message thread, and a bounce after it waits for that. A message
// thread that never comes round leaves the bounce to go on after ten seconds: counted, and said once in the log.
TEST_F(KitModeTest, ABounceThatGaveUpWaitingForTheMapIsCountedAndLogged)
{
    enterKitMode(setForEachLane());
    const auto song = roundOfHits(rate);
    host.prepare(rate, blockSize, true);
    host.playing = true;
    bounce(song);

    const auto& counts = processor.renderer().mapWaiter.counts();
    ASSERT_EQ(counts.playbackEndTimeouts, 0);
    host.prepare(rate, blockSize, true);
    host.positionSamples = 0;
    auto rendered = std::async(std::launch::async, [&] { return host.play(song); });
    // No message loop runs meanwhile, so no wait can end but by giving up; the clock moves while one is open.
    const auto aWaitIsOpen = [&] {
        return counts.playbackEndWaits + counts.waits > counts.playbackEndTimeouts + counts.timeouts;
    };
    while (rendered.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        if (aWaitIsOpen())
            clock.advanceMs(3000.0);
    rendered.get();
    EXPECT_EQ(counts.playbackEndWaits, 1);
    EXPECT_EQ(counts.playbackEndTimeouts, 1);

    std::atomic<int> lines{0};
    log::setLineObserver([&](std::string_view line) {
        lines += line.find("before the map had taken in the playback before it") != std::string_view::npos;
    });
    processor.timerCallback();
    processor.timerCallback();
    log::setLineObserver({});
    EXPECT_EQ(lines.load(), 1);
}

// A host that prepares again while the weights load can leave the old thread to finish on its own.
TEST_F(KitModeTest, AWorkerThatIsSlowToStopIsStillBeingPrepared)
{
    enterKitMode();
    host.prepare(rate, blockSize);
    auto& worker = *processor.kit().feed().worker();
    ASSERT_TRUE(worker.ensureRunning());
    ASSERT_FALSE(worker.stopWorker(0, false));

    EXPECT_TRUE(processor.kit().kitMapStatus().workerStarting);
    EXPECT_TRUE(processor.kit().isKitPreparing());
}

// The worker starts while the file is read, so that its stems are there when the file is.
TEST(StandaloneKitMode, ReadingAFileIsNoLongerIdle)
{
    const auto processor = makeStandaloneInstance();
    params::setValueNotifying(processor->context().parameters, "input.mode", 2.0f);
    processor->timerCallback();
    const auto& kit = processor->kit();
    ASSERT_TRUE(kit.kitMapStatus().workerPresent);
    EXPECT_TRUE(kit.kitMapStatus().standaloneIdle);

    const auto take = writeRecording(scratchPath("take.wav"), noise(44100), 44100, 1);
    ASSERT_EQ(processor->standalone().standaloneLoadFile(take), "");
    EXPECT_FALSE(kit.kitMapStatus().standaloneIdle);

    ASSERT_TRUE(pumpUntil([&] { return processor->filePlayer().status().hasFile; }));
    EXPECT_FALSE(kit.kitMapStatus().standaloneIdle);
}

namespace {

/// The hits of each lane that the standalone program's Kit-mode pass commits for `take`, with the test models.
core::PerLane<std::vector<std::int64_t>> standaloneKitHits(const Signal& take)
{
    weights::writeWeights(kitsense::modelFolderCandidates().front(), weights::fixedSplitSeparator(),
                          weights::onsetSection(weights::levelPeakOnsetNet()));
    const auto processor = makeStandaloneInstance();
    auto& context = processor->context();
    auto& workflow = processor->standalone();
    params::setValueNotifying(context.parameters, "input.mode", 2.0f);
    processor->timerCallback();
    for (const auto& [lane, set] : KitModeTest::setForEachLane()) {
        const juce::ScopedLock state(context.stateLock);
        EXPECT_EQ(processor->loadout().loader.loadQubNow(lane, set).error, "");
    }
    EXPECT_EQ(workflow.standaloneLoadFile(writeRecording(scratchPath("take.wav"), take, 44100, 1)), "");
    EXPECT_TRUE(pumpUntil([&] {
        processor->timerCallback();
        return workflow.standaloneFileStatus().kitResultPresent;
    }));
    EXPECT_EQ(workflow.standaloneFileStatus().kitReport.problem, KitProblem::None);

    core::PerLane<std::vector<std::int64_t>> hits;
    const juce::ScopedLock state(context.stateLock);
    for (int lane = 0; lane < core::laneCount; ++lane)
        for (const auto& hit : context.map.store.kitMap.hitsIn(lane))
            hits[lane].push_back(hit.position);
    return hits;
}

} // namespace

// A take that a converter or a preamp lifts off zero from its first sample on, half a second before its first stroke:
// the standalone program's separator and kit model hear it without the offset, as they do when it plays.
TEST(StandaloneKitMode, ATakeWithADcOffsetGivesTheHitsOfTheSameTakeWithout)
{
    constexpr double rate = 44100.0;
    auto clean = Signal(static_cast<std::size_t>(0.5 * rate));
    const auto round = KitModeTest::roundOfHits(rate);
    clean.insert(clean.end(), round.begin(), round.end());
    const auto expected = standaloneKitHits(clean);
    ASSERT_TRUE(std::ranges::none_of(expected, &std::vector<std::int64_t>::empty)) << testing::PrintToString(expected);

    for (const float offset : {0.01f, 0.05f}) {
        auto take = clean;
        for (float& sample : take)
            sample += offset;
        const auto hits = standaloneKitHits(take);
        for (int lane = 0; lane < core::laneCount; ++lane) {
            ASSERT_EQ(hits[lane].size(), expected[lane].size())
                << offset << ", lane " << lane << ": " << testing::PrintToString(hits[lane]);
            for (std::size_t i = 0; i < hits[lane].size(); ++i)
                EXPECT_NEAR(hits[lane][i], expected[lane][i], 2) << offset << ", lane " << lane;
        }
    }
}

// No play of the host goes on across a prepare, so the stems that the last bounce kept leave at it: the latency that
// the prepare tells is the one that the next bounce has, though the message thread comes round between the two.
TEST_F(KitModeTest, ABounceAfterKitModeWasLeftPlaysAtTheLatencyThatItsPrepareTold)
{
    const auto input = noise(100 * blockSize);
    enterKitModeWithTheOriginalSound();
    host.prepare(rate, blockSize, true);
    bounce(input);
    ASSERT_TRUE(processor.kit().isSeparating());

    set("input.mode", 1.0f);
    processor.timerCallback();
    host.prepare(rate, blockSize, true);
    const int latency = processor.getLatencySamples();
    processor.timerCallback();
    EXPECT_EQ(processor.getLatencySamples(), latency);

    const auto output = bounce(input).channels[0];
    EXPECT_EQ(latency, lookahead);
    EXPECT_EQ(processor.getLatencySamples(), latency);
    EXPECT_LT(errorDb(output, delayed(input, static_cast<std::size_t>(latency))), -100.0);
}

// JUCE's VST3 wrapper hands the plug-in a parameter that the host set after a block that was playing only with the
// next block, which may be the first of a bounce whose latency the host has read already. The bounce stays at that
// latency, and the next one has the stems. A host may render on its message thread, which then comes round between
// the blocks, or on a thread of its own, which a wait for the stems would hold up.
TEST_F(KitModeTest, KitModeThatArrivesWithABounceComesInAtTheNextOne)
{
    const auto input = noise(100 * blockSize);
    enterKitModeWithTheOriginalSound();
    host.prepare(rate, blockSize, true);
    bounce(input);
    for (const bool ownThread : {false, true}) {
        SCOPED_TRACE(ownThread);
        set("input.mode", 1.0f);
        processor.timerCallback();
        host.prepare(rate, blockSize, true);
        const int latency = processor.getLatencySamples();
        ASSERT_EQ(latency, lookahead);
        const auto timeouts = processor.kit().pipelineStatus().offlineTimeouts.load();

        const auto tick = [&] {
            if (!ownThread)
                return processor.timerCallback();
            auto ticked = std::make_shared<juce::WaitableEvent>();
            juce::MessageManager::callAsync([this, ticked] {
                processor.timerCallback();
                ticked->signal();
            });
            EXPECT_TRUE(ticked->wait(10000));
        };
        host.betweenBlocks = [&, first = true]() mutable {
            if (first)
                set("input.mode", 2.0f);
            if (std::exchange(first, false) || !ownThread)
                tick();
        };
        host.positionSamples = 0;
        const auto output = (ownThread ? bounce(input) : host.play(input)).channels[0];
        host.betweenBlocks = nullptr;
        EXPECT_EQ(processor.getLatencySamples(), latency);
        EXPECT_EQ(processor.kit().pipelineStatus().offlineTimeouts, timeouts);
        EXPECT_LT(residualDb(output, input), -100.0);

        host.prepare(rate, blockSize, true);
        const int kitLatency = processor.getLatencySamples();
        EXPECT_EQ(kitLatency, lookahead + processor.kit().feed().latency());
        host.positionSamples = 0;
        const auto withStems = bounce(input).channels[0];
        EXPECT_TRUE(processor.kit().isSeparating());
        EXPECT_EQ(processor.getLatencySamples(), kitLatency);
        EXPECT_LT(residualDb(withStems, input), -100.0);
    }
}

// So may the other modes, and Kit mode after a bounce that it reached so: the bounce that a mode arrives with plays at
// the latency that its prepare told, from its first block to its last, and the mode's own latency comes in at the next
// prepare.
TEST_F(KitModeTest, AModeThatArrivesWithABounceMovesTheLatencyOnlyAtTheNextOne)
{
    constexpr int liveLookahead = 88; // 2 ms
    const auto input = noise(100 * blockSize);
    enterKitModeWithTheOriginalSound();
    host.prepare(rate, blockSize, true);
    bounce(input);
    const int kitLatency = processor.getLatencySamples();
    ASSERT_EQ(kitLatency, lookahead + processor.kit().feed().latency());

    auto* const mode = context.parameters.getParameter("input.mode");
    const std::pair<float, int> arrivals[] = {
        {1.0f, lookahead}, {2.0f, kitLatency}, {1.0f, lookahead}, {0.0f, liveLookahead}, {1.0f, lookahead}};
    for (const auto& [arriving, itsLatency] : arrivals) {
        SCOPED_TRACE(arriving);
        host.prepare(rate, blockSize, true);
        const int latency = processor.getLatencySamples();
        // As the wrapper hands it on, before the block.
        host.withBlock = [mode, value = arriving, first = true]() mutable {
            if (std::exchange(first, false))
                mode->setValueNotifyingHost(mode->convertTo0to1(value));
        };
        host.betweenBlocks = [this] { processor.timerCallback(); };
        host.positionSamples = 0;
        const auto output = host.play(input).channels[0];
        host.withBlock = host.betweenBlocks = nullptr;
        EXPECT_EQ(processor.getLatencySamples(), latency);
        EXPECT_LT(residualDb(output, input), -100.0);

        host.prepare(rate, blockSize, true);
        EXPECT_EQ(processor.getLatencySamples(), itsLatency);
    }
}

// The host's thread hands the mode over before the block that carries it begins, and the message thread may take it
// in before that block reaches the engine: the bounce still plays at the latency that its prepare told.
TEST_F(KitModeTest, AModeTakenInBeforeItsBlockBeginsKeepsTheBounceAtItsToldLatency)
{
    const auto input = noise(100 * blockSize);
    enterKitModeWithTheOriginalSound();
    host.prepare(rate, blockSize, true);
    bounce(input);
    const int kitLatency = processor.getLatencySamples();
    ASSERT_EQ(kitLatency, lookahead + processor.kit().feed().latency());

    auto* const mode = context.parameters.getParameter("input.mode");
    for (const float arriving : {1.0f, 0.0f}) {
        SCOPED_TRACE(arriving);
        enterKitModeWithTheOriginalSound();
        host.prepare(rate, blockSize, true);
        bounce(input);
        host.prepare(rate, blockSize, true);
        ASSERT_EQ(processor.getLatencySamples(), kitLatency);
        host.withBlock = [&, first = true]() mutable {
            if (!std::exchange(first, false))
                return;
            std::thread([&] { mode->setValueNotifyingHost(mode->convertTo0to1(arriving)); }).join();
            processor.timerCallback();
        };
        host.betweenBlocks = [this] { processor.timerCallback(); };
        host.positionSamples = 0;
        const auto output = host.play(input).channels[0];
        host.withBlock = host.betweenBlocks = nullptr;
        EXPECT_EQ(processor.getLatencySamples(), kitLatency);
        EXPECT_LT(residualDb(output, input), -100.0);
    }
}

// A host loop without loop points, bounced or played in real time: at each wrap the strokes that the separator has
// heard are still on their way through the stems' latency, and a kick in the loop's last half second sounds on every
// round at its place, as the snare early in the loop does.
TEST_F(KitModeTest, AStrokeJustBeforeALoopsWrapSoundsOnEveryRound)
{
    constexpr int kick = 0, snare = 1, rounds = 3;
    constexpr double snareSeconds = 0.3, kickSeconds = 1.0;
    const auto sets = setForEachLane();
    for (const bool offline : {true, false})
        for (const double beforeWrapSeconds : {0.04, 0.2, 0.4}) {
            SCOPED_TRACE(testing::Message() << (offline ? "bounced, " : "in real time, ") << beforeWrapSeconds
                                            << " s before the wrap");
            RunningInstance instance;
            auto& on = instance.host;
            on.restoreState(stateOf({parametersChunk({{"input.mode", 2.0f}}), laneSetsChunk(sets)}));
            on.prepare(rate, blockSize, offline);
            instance.processor.timerCallback();
            ASSERT_TRUE(pumpUntil([&] { return !instance.processor.kit().kitMapStatus().workerStarting; }));
            const int latency = on.plugin().getLatencySamples();
            ASSERT_GT(latency, beforeWrapSeconds * rate) << "the kick is on its way through the latency at the wrap";

            const auto loopFrames = static_cast<std::size_t>((kickSeconds + beforeWrapSeconds) * rate) / blockSize * blockSize;
            Signal loop(loopFrames);
            addBurst(loop, std::llround(snareSeconds * rate), laneHz[snare], rate);
            addBurst(loop, std::llround(kickSeconds * rate), laneHz[kick], rate);
            const auto& worker = *instance.processor.kit().feed().worker();
            const auto hasKeptUp = [&] { return !worker.isResyncing() && worker.availableOutput() >= 2 * blockSize; };

            // One round more, in which the last round's strokes come out.
            std::vector<NoteOn> played;
            for (int round = 0; round <= rounds; ++round) {
                on.positionSamples = 0;
                for (std::size_t at = 0; at < loopFrames; at += blockSize) {
                    if (!offline)
                        pumpUntil(hasKeptUp);
                    const auto part = on.play(std::span(loop).subspan(at, blockSize));
                    for (auto note : noteOnsOf(part.midi)) {
                        note.time += static_cast<int>(round * loopFrames + at);
                        played.push_back(note);
                    }
                    instance.processor.timerCallback();
                }
            }
            instance.stop();

            for (int round = 0; round < rounds; ++round) {
                const double start = static_cast<double>(round * loopFrames + static_cast<std::size_t>(latency));
                EXPECT_EQ(onTime(played, snare, start + snareSeconds * rate, rate), 1) << round;
                EXPECT_EQ(onTime(played, kick, start + kickSeconds * rate, rate), 1)
                    << round << testing::PrintToString(played);
            }
        }
}

// A seek forward while the host plays: the kit model reports a stroke only once it has heard some way past it, and
// the seek cuts that off. In a bounce a kick played just before the seek still sounds once, at its place. In real time
// the model's run is not heard out, which would take the audio thread longer than a small block lasts: a kick that the
// model has yet to report is left out, but it sounds nowhere else. The snare of the new place sounds at its own.
TEST_F(KitModeTest, AStrokeJustBeforeASeekForwardSoundsOnceAtItsPlace)
{
    constexpr int kick = 0, snare = 1;
    constexpr double kickSeconds = 1.0, targetSeconds = 2.5, snareAfterTargetSeconds = 0.3;
    const auto sets = setForEachLane();
    Signal take(static_cast<std::size_t>(4 * rate));
    addBurst(take, std::llround(kickSeconds * rate), laneHz[kick], rate);
    addBurst(take, std::llround((targetSeconds + snareAfterTargetSeconds) * rate), laneHz[snare], rate);

    for (const bool offline : {true, false})
        for (const double beforeSeekSeconds : {0.012, 0.025, 0.05}) {
            SCOPED_TRACE(testing::Message() << (offline ? "bounced, " : "in real time, ") << beforeSeekSeconds
                                            << " s before the seek");
            RunningInstance instance;
            auto& on = instance.host;
            on.restoreState(stateOf({parametersChunk({{"input.mode", 2.0f}}), laneSetsChunk(sets)}));
            on.prepare(rate, blockSize, offline);
            instance.processor.timerCallback();
            ASSERT_TRUE(pumpUntil([&] { return !instance.processor.kit().kitMapStatus().workerStarting; }));
            const int latency = on.plugin().getLatencySamples();
            const auto& worker = *instance.processor.kit().feed().worker();
            const auto hasKeptUp = [&] { return !worker.isResyncing() && worker.availableOutput() >= 2 * blockSize; };

            const auto seekAt = static_cast<std::size_t>((kickSeconds + beforeSeekSeconds) * rate) / blockSize * blockSize;
            const auto target = static_cast<std::size_t>(targetSeconds * rate);
            std::vector<NoteOn> played;
            std::size_t rendered = 0;
            const auto playFrom = [&](std::size_t from, std::size_t frames) {
                on.positionSamples = static_cast<std::int64_t>(from);
                for (std::size_t at = from; at < from + frames; at += blockSize, rendered += blockSize) {
                    if (!offline)
                        pumpUntil(hasKeptUp);
                    const auto part = on.play(std::span(take).subspan(at, blockSize));
                    for (auto note : noteOnsOf(part.midi)) {
                        note.time += static_cast<int>(rendered);
                        played.push_back(note);
                    }
                    instance.processor.timerCallback();
                }
            };
            playFrom(0, seekAt);
            playFrom(target, static_cast<std::size_t>(rate));
            instance.stop();

            const auto kicks = std::ranges::count(played, 36, &NoteOn::note);
            EXPECT_EQ(onTime(played, kick, latency + kickSeconds * rate, rate), kicks) << testing::PrintToString(played);
            if (offline)
                EXPECT_EQ(kicks, 1) << testing::PrintToString(played);
            else
                EXPECT_LE(kicks, 1) << testing::PrintToString(played);
            EXPECT_EQ(onTime(played, snare, latency + seekAt + snareAfterTargetSeconds * rate, rate), 1);
        }
}

// A VST3 host hands the mode over with the bounce's first block, and the message thread takes it in when it comes
// round, here only once that block has rendered or waits for it: the bounce from Kit mode into Drum mode plays Drum
// mode's lane from its first block, and each stroke once, on time.
TEST_F(KitModeTest, ABounceHandedDrumModeWithItsFirstBlockPlaysDrumModesLaneFromThatBlock)
{
    const auto take = drums::renderTrack(drums::pulse({.drum = drums::Drum::Kick, .force = 0.9f}, 4, 0.3), rate, 1.5);
    const auto drumSet = drums::writeSet(scratchPath("drum.qub"), {.drum = drums::Drum::Kick});
    // The parked sets: the record is there, Drum mode's lane, six Kit lanes with no set, then Drum mode's set.
    const auto le16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    std::string parked = le16(1) + le16(core::Lane::Kick) + std::string(2 * core::laneCount, '\0') + '\0';
    parked += le16(static_cast<std::uint16_t>(drumSet.size())) + drumSet;
    host.restoreState(stateOf(
        {parametersChunk({{"input.mode", 2.0f}}), laneSetsChunk(setForEachLane()), frameChunk("MQUB", parked)}));
    ASSERT_TRUE(pumpUntil([&] { return context.loadPool.isIdle(); }));
    pumpPending();
    host.prepare(rate, blockSize, true);
    bounce(Signal(static_cast<std::size_t>(rate)));
    host.prepare(rate, blockSize, true);
    const int latency = processor.getLatencySamples();

    auto* const mode = context.parameters.getParameter("input.mode");
    std::string heardInFirstBlock;
    std::atomic<bool> firstBlockDone = false, messageThreadCame = false;
    host.withBlock = [&, first = true]() mutable {
        if (std::exchange(first, false))
            mode->setValueNotifyingHost(mode->convertTo0to1(1.0f));
    };
    host.betweenBlocks = [&, first = true]() mutable {
        if (!std::exchange(first, false))
            return;
        heardInFirstBlock = originPath(*context.engine.laneInstrument(core::Lane::Kick));
        firstBlockDone = true;
        while (!messageThreadCame)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    Signal input(take.mix.begin(), take.mix.end());
    input.resize(input.size() + static_cast<std::size_t>(latency));
    const auto& waits = processor.modeArrival().counts().waits;
    const auto waitsBefore = waits.load();
    auto playing = std::async(std::launch::async, [&] { return host.play(input); });
    while (!firstBlockDone && waits == waitsBefore)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    processor.timerCallback();
    messageThreadCame = true;
    pumpUntil([&] { return playing.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    const auto played = noteOnsOf(playing.get().midi);
    host.withBlock = host.betweenBlocks = nullptr;

    EXPECT_EQ(heardInFirstBlock, drumSet);
    EXPECT_EQ(processor.getLatencySamples(), latency);
    ASSERT_EQ(played.size(), take.onsets().size()) << testing::PrintToString(played);
    for (std::size_t at = 0; at < played.size(); ++at) {
        EXPECT_EQ(played[at].note, 36);
        EXPECT_NEAR(played[at].time - latency, take.onsets()[at], 0.001 * rate) << at;
    }
}

// A take that opens on a stroke, bounced on the message thread by a host that ran its message loop between the
// prepare and the bounce: the stems are in from the first block, so the opening stroke plays on time, and nothing plays
// in the latency before the take.
TEST_F(KitModeTest, ABounceOnTheMessageThreadOfATakeThatOpensOnAStrokePlaysItOnTime)
{
    constexpr int kick = 0, snare = 1;
    const auto sets = setForEachLane();
    for (const double sampleRate : {48000.0, 44100.0}) {
        SCOPED_TRACE(sampleRate);
        RunningInstance fresh;
        auto& on = fresh.host;
        on.restoreState(stateOf({parametersChunk({{"input.mode", 2.0f}}), laneSetsChunk(sets)}));
        on.prepare(sampleRate, 256, true);
        fresh.processor.timerCallback();
        ASSERT_TRUE(pumpUntil([&] { return fresh.processor.kit().feed().worker()->isRunning(); }));
        ASSERT_TRUE(pumpUntil([&] { return fresh.context.engine.kitSense().status() == kitsense::LoadState::Ready; }));
        const int latency = on.plugin().getLatencySamples();
        const auto strokeAt = std::llround(0.004 * sampleRate);

        Signal take(static_cast<std::size_t>(sampleRate) + static_cast<std::size_t>(latency));
        addBurst(take, strokeAt, laneHz[kick], sampleRate);
        addBurst(take, std::llround(0.5 * sampleRate), laneHz[snare], sampleRate);
        const auto rendered = on.play(take);

        const auto played = noteOnsOf(rendered.midi);
        EXPECT_EQ(onTime(played, kick, static_cast<double>(latency + strokeAt), sampleRate), 1)
            << testing::PrintToString(played);
        EXPECT_EQ(onTime(played, snare, 0.5 * sampleRate + latency, sampleRate), 1) << testing::PrintToString(played);
        const auto beforeTake = static_cast<std::size_t>(latency) - static_cast<std::size_t>(0.015 * sampleRate);
        EXPECT_TRUE(std::ranges::all_of(played, [&](NoteOn note) { return note.time >= static_cast<int>(beforeTake); }))
            << testing::PrintToString(played);
        EXPECT_EQ(peak(std::span(rendered.channels[0]).first(beforeTake)), 0.0f);
    }
}

} // namespace bt6::test
