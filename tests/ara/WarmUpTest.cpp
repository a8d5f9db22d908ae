/*
 * Plays a kit-mode instance block by block against a test document and checks that its engine is
 * already prepared when the host resumes, seeks or loops. Three routes are covered: paced warm-ups
 * driven by the timer for a position another instance reports, pre-rolls rendered one block per
 * stopped callback, and bridges across a gap in a loop. The rig writes a model, builds the
 * document, binds the instance and prepares it; the tests then mix timer ticks, which let
 * background work advance, with audio blocks at chosen positions. Results come from counters,
 * often compared with an earlier reading, and from log lines caught by an observer.
 */
#include "ara/render/WarmUp.h"

#include "ara/instance/InstanceBinding.h"
#include "core/log/Log.h"
#include "drums/Track.h"
#include "engine/plan/TriggerPlan.h"
#include "models/stemworker/ModelFolder.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/ara/BoundInstance.h"
#include "processor/kit/KitSupervisor.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/ara/TestHost.h"
#include "weights/ContainerWriter.h"
#include "weights/OnsetModels.h"
#include "weights/SeparatorModels.h"

#include <gtest/gtest.h>

namespace bt6::ara {
namespace {

// Sample positions written out in the tests assume this rate: 44100 is 1.0 s, 22050 half a second,
// 48510 is 1.1 s. Changing it means changing those numbers too.
constexpr double sessionRate = 44100.0;
constexpr int blockSize = 512;

using test::TestPlayHead;

/// A host that binds per event, with a track of snare strokes from 0 s and, when asked, a second region of the same
/// audio that many seconds after the first ends, played by an instance in kit mode with the test's stem model.
struct KitRenderRig {
    // Declared before the controller, which is built on it, so it is constructed first and
    // destroyed last.
    test::TestHost host;
    std::unique_ptr<AraDocumentController6> controller = std::make_unique<AraDocumentController6>(host);
    drums::Track drums;
    test::TestTrack track;
    BoundInstance instance;
    TestPlayHead playHead;

    // A negative gap means there is no second region; 0.0 already adds one, starting right where
    // the first ends.
    explicit KitRenderRig(HostProfile profile, double gapSeconds = -1.0)
        : drums(drums::renderTrack(drums::crescendo({.force = 1.0f}, 8, 0.25, 0.7f), sessionRate))
    {
        test::startMessageThread();
        // The model is on disk before the instance is made, so it is there whenever the processor
        // or its stem worker looks for it.
        weights::writeWeights(kitsense::modelFolderCandidates().front(), weights::fixedSplitSeparator(),
                              weights::onsetSection(weights::levelPeakOnsetNet()));
        track = test::addTrack(*controller, host, {.name = "Kit", .sourceId = "src", .sampleRate = sessionRate},
                               test::monoBuffer(drums.mix));
        instance = makeBoundInstance(std::move(profile));
        test::setInputMode(processor(), 2.0f);
        auto& renderer = controller->createPlaybackRenderer();
        // All region changes sit inside one editing cycle, and the instance is bound after the
        // cycle has closed, so it meets a finished document.
        controller->beginEditing();
        renderer.addPlaybackRegion(*track.region);
        if (gapSeconds >= 0.0) {
            // Equal lengths in playback and modification time mean the second region is not
            // stretched. With a gap of 2.0 it starts two seconds after the first one ends.
            const double length = track.region->durationInPlaybackSeconds;
            renderer.addPlaybackRegion(
                controller->createPlaybackRegion(*track.modification, {.sequence = track.sequence,
                                                                       .startInPlaybackSeconds = length + gapSeconds,
                                                                       .durationInPlaybackSeconds = length,
                                                                       .durationInModificationSeconds = length}));
        }
        controller->endEditing();
        // The renderer must be handed over here, before prepareToPlay; the accessors below reach
        // the port, the renderer and the warm-ups through this binding.
        instance.binding->bindToDocumentController(*controller, {.playbackRenderer = &renderer});
        processor().setPlayHead(&playHead);
        processor().prepareToPlay(sessionRate, blockSize);
    }

    Brontal6AudioProcessor& processor() { return *instance.processor; }
    ProcessorPort& port() { return *instance.binding->port(); }
    const RenderCounters& counters() { return instance.binding->renderer().counters(); }
    const WarmUpCounters& warmUps() { return instance.binding->warmUps().counters(); }
    // The first region starts at sample 0, so the length of the mix is also the position where it
    // ends.
    std::int64_t regionEnd() const { return static_cast<std::int64_t>(drums.mix.size()); }
    std::int64_t secondRegionStart(double gapSeconds) const
    {
        // Rounds to the nearest sample. A gap of 2.0 puts the second region 88200 samples after
        // the end of the first.
        return static_cast<std::int64_t>(
            std::floor((track.region->durationInPlaybackSeconds + gapSeconds) * sessionRate + 0.5));
    }

    // Sends one audio callback at the given position. The play head is set before the call because
    // the processor takes position and transport state from it; a stopped host is played by
    // repeating the same position with playing set to false.
    void block(std::int64_t position, bool playing = true)
    {
        playHead.info.setIsPlaying(playing);
        playHead.info.setTimeInSamples(position);
        juce::AudioBuffer<float> buffer(2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        // Room for events is reserved up front, so that adding a few inside the callback need not
        // grow the buffer under the allocation guard.
        midi.ensureSize(4096);
        const juce::ScopedLock audio(processor().getCallbackLock());
        // Declared last, so it watches only processBlock: the buffers are allocated before it
        // starts and freed after it has ended.
        const test::AllocationGuard guard;
        processor().processBlock(buffer, midi);
    }

    /// Plays from `from` until the stems are heard, keeping pace with the worker as a real-time host would.
    std::int64_t playUntilTheStemsAreHeard(std::int64_t from, std::int64_t to)
    {
        auto& kit = processor().kit();
        // Whole blocks only; a remainder shorter than a block before the end is not played.
        for (auto at = from; at + blockSize <= to; at += blockSize) {
            processor().timerCallback();
            // The test loop could outrun the worker, so each block waits until two blocks, 1024
            // samples, are ready. A timeout here is not a failure in itself: the block is played
            // anyway and the stems may then simply not be heard.
            if (const auto* worker = kit.feed().worker(); worker && worker->isRunning())
                test::pumpUntil([&] { return !worker->isResyncing() && worker->availableOutput() >= 2 * blockSize; });
            block(at);
            // Checked after the block has been played, so the returned position is where the next
            // block must start for playback to go on without a jump. The result is -1 when the
            // range ends first.
            if (kit.isSeparating() && kit.pipelineStatus().state.load() == engine::PipelineState::Running)
                return at + blockSize;
        }
        return -1;
    }

    /// Starts the stem worker and plays the first region until the stems are heard.
    bool startHearingTheStems()
    {
        const bool running = tickUntil([&] {
            const auto* worker = processor().kit().feed().worker();
            return worker && worker->isRunning();
        });
        // Nothing is played unless the worker has started; otherwise the whole region would pass
        // without stems.
        return running && playUntilTheStemsAreHeard(0, regionEnd()) >= 0;
    }

    /// Ticks the processor's timer as its own timer would, until `done` or the time runs out.
    template <typename Done>
    bool tickUntil(Done&& done)
    {
        // The timer runs before every check, so conditions that depend on its work can come true
        // while waiting. The result is false when the time runs out.
        return test::pumpUntil([&] {
            processor().timerCallback();
            return done();
        });
    }
};

TEST(WarmUp, LoopDistanceRunsForwardThroughTheWrap)
{
    // The loop is 4000 samples long and its end is exclusive. From 4000 to 1000 it is 1000 samples
    // to the end and none after the wrap. A start beyond the end is folded back: 6000 counts as
    // 2000, which leaves 1000 to 3000. A start before the loop or a target on its end gives -1.
    const render::Loop loop{1000, 5000};
    struct Case {
        std::int64_t from, to, distance;
    };
    for (const auto& [from, to, distance] : std::initializer_list<Case>{{1000, 4000, 3000},
                                                                        {4000, 1000, 1000},
                                                                        {6000, 3000, 1000},
                                                                        {2000, 2000, 0},
                                                                        {500, 2000, -1},
                                                                        {2000, 5000, -1}}) {
        EXPECT_EQ(WarmUp::loopDistance(from, to, loop), distance) << from << " " << to;
    }
    // An empty loop has no distance to report, even when the target lies ahead.
    EXPECT_EQ(WarmUp::loopDistance(1000, 2000, {}), -1);
}

/// The instance in the track's insert, which tells the document where the host stands.
struct TrackInsert {
    // Its own play head, so the insert can report a position while the rig's play head stays where
    // the last block left it.
    TestPlayHead head;
    BoundInstance observer = makeBoundInstance({.kind = HostProfile::Kind::Cubase});

    // Bound with an editor renderer and no playback renderer, which makes the instance an
    // observer: it reports the position but does not render the regions. Adding the region
    // sequence ties it to the rig's track.
    explicit TrackInsert(KitRenderRig& rig)
    {
        auto& editor = rig.controller->createEditorRenderer();
        editor.addRegionSequence(*rig.track.sequence);
        observer.binding->bindToDocumentController(*rig.controller, {.editorRenderer = &editor});
        EXPECT_EQ(observer.binding->renderMode(), RenderMode::Observer);
        observer.processor->setPlayHead(&head);
        observer.processor->prepareToPlay(sessionRate, blockSize);
    }

    // One stopped callback is enough to report the position; what it writes to the buffer is
    // ignored.
    void stoppedAt(std::int64_t position)
    {
        head.info.setIsPlaying(false);
        head.info.setTimeInSamples(position);
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        const juce::ScopedLock audio(observer.processor->getCallbackLock());
        observer.processor->processBlock(buffer, midi);
    }
};

// The warm-up has to happen without any audio callback to the rig: between the insert's report and
// the first stopped block only the timer is ticked.
TEST(WarmUp, AHostStoppedInsideARegionIsWarmedUpOnceAndPlaysOnWithoutAJump)
{
    KitRenderRig rig({.kind = HostProfile::Kind::Cubase});
    ASSERT_EQ(rig.instance.binding->renderMode(), RenderMode::TrackRender);
    ASSERT_TRUE(rig.startHearingTheStems()) << "the stems never came";

    // The host stops inside the region and stops calling the instance; the track's insert says where it stands.
    TrackInsert insert(rig);
    const std::int64_t resumeAt = rig.regionEnd() / 2;
    std::vector<std::string> warmLines, stateLines;
    // Lines are sorted by their code, so that the warm-up counts and the render state can be read
    // separately further down.
    log::setLineObserver([&](std::string_view line) {
        const auto text = test::traceText(line);
        if (text.starts_with("D 0x043C "))
            warmLines.push_back(text);
        else if (text.starts_with("D 0x0426 "))
            stateLines.push_back(text);
    });
    insert.stoppedAt(resumeAt);

    ASSERT_TRUE(rig.tickUntil([&] { return rig.warmUps().pacedDone.load() == 1; }));
    EXPECT_EQ(rig.warmUps().pacedBegun.load(), 1);
    EXPECT_EQ(rig.warmUps().pacedAbandoned.load(), 0);
    EXPECT_EQ(rig.warmUps().lastPacedTarget.load(), resumeAt);

    // Nothing changes: nothing more is planned.
    const auto until = juce::Time::getMillisecondCounterHiRes() + 1500.0;
    // The 1.5 s show that an unchanged position does not start a second warm-up. They also outlast
    // the log's limit of a line a second, which leaves time for a line written after the warm-up
    // was done.
    rig.tickUntil([&] { return juce::Time::getMillisecondCounterHiRes() > until; });
    EXPECT_EQ(rig.warmUps().pacedBegun.load(), 1);
    // Detached before the collected lines are read, so none is added meanwhile.
    log::setLineObserver({});
    // The log has the warm-up, at most a line a second, and the render state counts it.
    ASSERT_FALSE(warmLines.empty());
    // The last line is taken because earlier ones may have been written while the warm-up was
    // still running.
    const auto warmed = test::traceValues(warmLines.back());
    ASSERT_EQ(warmed.size(), 8u);
    EXPECT_EQ(warmed[1], "1") << "begun";
    EXPECT_EQ(warmed[2], "1") << "done";
    EXPECT_EQ(warmed[3], "0") << "abandoned";
    EXPECT_EQ(warmed[6], std::to_string(resumeAt));
    ASSERT_FALSE(stateLines.empty());
    const auto state = test::traceValues(stateLines.back());
    ASSERT_EQ(state.size(), 22u);
    EXPECT_EQ(state[13], "1") << "warm-ups done";

    // The host calls the instance again, still stopped there: the warm-up has done the stopped pre-roll already.
    rig.block(resumeAt, false);
    // The second stopped block at the same position must not count the warm-up again, hence
    // exactly one below, and must not start a stopped pre-roll either.
    rig.block(resumeAt, false);
    EXPECT_EQ(rig.counters().stoppedFromWarm.load(), 1u);
    EXPECT_EQ(rig.counters().stoppedStarts.load(), 0u);
    EXPECT_FALSE(rig.processor().context().engine.hostPlaying());

    // Jumps may have been counted earlier in the test, so only the difference matters. The first
    // playing block starts at the warmed-up position and the second follows directly on it.
    const auto jumps = rig.counters().jumps.load();
    rig.block(resumeAt);
    rig.block(resumeAt + blockSize);
    EXPECT_EQ(rig.counters().jumps.load(), jumps) << "playback goes on from the warmed-up engine";
}

// Here no insert reports the position: the instance itself is called while stopped, and each of
// those calls renders one block of the pre-roll.
TEST(WarmUp, AStoppedHostThatSeeksIsPrerolledABlockPerCallbackAndPlaysOnWithoutAJump)
{
    KitRenderRig rig({.kind = HostProfile::Kind::Cubase});
    ASSERT_TRUE(rig.startHearingTheStems()) << "the stems never came";
    const auto& counted = rig.counters();
    const auto stamps = counted.prerollStamp.load();
    const auto reads = counted.blocksRead.load();

    // Stopped and moved, then moved again before the pre-roll is through: it starts again for the new position.
    rig.block(rig.regionEnd() / 3, false);
    // The same position again goes on with the pre-roll already begun, which gives one start but
    // two chunks.
    rig.block(rig.regionEnd() / 3, false);
    EXPECT_EQ(counted.stoppedStarts.load(), 1u);
    EXPECT_EQ(counted.stoppedChunks.load(), 2u);
    EXPECT_FALSE(rig.processor().context().engine.hostPlaying()) << "the chunks are rendered as playing";
    const std::int64_t resumeAt = rig.regionEnd() / 2;
    // Half a second, the latency, the stem look-ahead once more and a quarter second, one block each call.
    const auto latency = AraRenderer::engineLatency(rig.port());
    const auto window = 22050 + latency + rig.processor().kit().feed().latency() + 11025;
    // Rounds up to whole blocks. Were both latencies 0, the window would be 33075 samples and take
    // 65 blocks, the last of them only partly needed.
    const auto blocks = (window + blockSize - 1) / blockSize;
    for (std::int64_t call = 0; call < blocks; ++call) {
        // Checked before each call, so the pre-roll must finish on exactly the last one and not
        // sooner.
        EXPECT_EQ(counted.stoppedDone.load(), 0u) << call;
        rig.block(resumeAt, false);
    }
    // The pre-roll given up after two chunks still counts as a start, and its chunks stay in the
    // total, but it never counts as done.
    EXPECT_EQ(counted.stoppedStarts.load(), 2u);
    EXPECT_EQ(counted.stoppedDone.load(), 1u);
    EXPECT_EQ(counted.stoppedChunks.load(), 2u + static_cast<std::uint64_t>(blocks));
    // Two pre-rolls were started, yet the stamp has moved on by one.
    EXPECT_EQ(counted.prerollStamp.load(), stamps + 1);
    EXPECT_EQ(counted.blocksRead.load(), reads) << "the stopped blocks themselves stay silent";
    rig.block(resumeAt, false);
    EXPECT_EQ(counted.stoppedChunks.load(), 2u + static_cast<std::uint64_t>(blocks)) << "done: nothing more to render";

    // The log has the stopped counts.
    std::vector<std::string> lines;
    // Observed only after the pre-roll is done, so the first line caught should already have the
    // final counts.
    log::setLineObserver([&](std::string_view line) {
        if (const auto text = test::traceText(line); text.starts_with("D 0x0438 "))
            lines.push_back(text);
    });
    // At most a line a second, and the last one may have been just now.
    ASSERT_TRUE(rig.tickUntil([&] { return !lines.empty(); }));
    log::setLineObserver({});
    const auto values = test::traceValues(lines.front());
    ASSERT_EQ(values.size(), 7u);
    EXPECT_EQ(values[3], "2") << "started";
    EXPECT_EQ(values[4], "1") << "done";
    EXPECT_EQ(values[5], std::to_string(2 + blocks)) << "chunks";

    const auto jumps = counted.jumps.load();
    rig.block(resumeAt);
    rig.block(resumeAt + blockSize);
    EXPECT_EQ(counted.jumps.load(), jumps) << "playback starts where the pre-roll left the engine";
    EXPECT_TRUE(rig.processor().context().engine.hostPlaying());
}

// After a jump the worker's history belongs to another place in the audio. The jump is counted
// within the block, while the flush happens in the worker and has to be waited for.
TEST(WarmUp, AJumpWhilePlayingMakesTheStemWorkerForgetWhatItHeardBefore)
{
    KitRenderRig rig({.kind = HostProfile::Kind::Cubase});
    ASSERT_TRUE(rig.startHearingTheStems()) << "the stems never came";
    const auto* worker = rig.processor().kit().feed().worker();
    ASSERT_NE(worker, nullptr);
    // A resync still under way could raise the flush count by itself, so the reading is taken once
    // it has ended.
    ASSERT_TRUE(test::pumpUntil([&] { return !worker->isResyncing(); }));
    const auto flushes = worker->stats().historyFlushes.load();
    const auto jumps = rig.counters().jumps.load();

    rig.block(rig.regionEnd() / 2);
    EXPECT_EQ(rig.counters().jumps.load(), jumps + 1);
    EXPECT_TRUE(test::pumpUntil([&] { return worker->stats().historyFlushes.load() > flushes; }))
        << "the worker still holds the audio from before the jump";
}

TEST(WarmUp, AJumpStartsTheStemsOverRatherThanFallingBackAsIfTheyHadStopped)
{
    // Outside a hit of the kit map nothing before the position is rendered, so the stems come in as from a cold
    // start, unheard; inside one the pre-roll has given the worker what the hit needs and they are heard at once.
    struct Case {
        bool intoAHit;
        engine::PipelineState after;
    };
    // Each case gets a rig of its own, so the known-hit count starts at 0 and no plan is carried
    // over from the case before.
    for (const auto& [intoAHit, after] :
         {Case{false, engine::PipelineState::WarmingUp}, Case{true, engine::PipelineState::Running}}) {
        SCOPED_TRACE(intoAHit ? "into a hit" : "between hits");
        KitRenderRig rig({.kind = HostProfile::Kind::Cubase});
        ASSERT_TRUE(rig.startHearingTheStems()) << "the stems never came";
        const auto* worker = rig.processor().kit().feed().worker();
        ASSERT_NE(worker, nullptr);
        ASSERT_TRUE(test::pumpUntil([&] { return !worker->isResyncing(); }));
        if (intoAHit) {
            auto plan = std::make_shared<map::TriggerPlan>();
            plan->fullKitPlan = true;
            // The hit runs from 1.0 s to 1.1 s. The jump below lands at 46148, which is inside it.
            plan->captureWindows[core::Lane::Snare] = {{.position = 48510, .windowStart = 44100}};
            rig.processor().context().engine.installMapSnapshot(plan);
        }
        const auto& status = rig.processor().kit().pipelineStatus();
        // Playing up to here may already have caused fallbacks; the jump must not add one.
        const auto fallbacks = status.fallbacks.load();

        rig.block(intoAHit ? 44100 + 2048 : rig.regionEnd() / 2);
        EXPECT_EQ(rig.counters().knownHitJumps.load(), intoAHit ? 1u : 0u);
        EXPECT_EQ(status.state.load(), after) << intoAHit;
        EXPECT_EQ(status.fallbacks.load(), fallbacks) << "the emptied worker was taken for one that stopped";
    }
}

// Two things are checked: that plan positions are converted to session samples before a position
// is compared with a hit, and that a jump into a hit sends audio through the worker before the
// block is heard.
TEST(WarmUp, AJumpIntoAHitOfTheKitMapPrerollsItsStemsAndTheRenderStateSaysSo)
{
    KitRenderRig rig({.kind = HostProfile::Kind::Cubase});
    ASSERT_TRUE(rig.startHearingTheStems()) << "the stems never came";
    const auto* worker = rig.processor().kit().feed().worker();
    ASSERT_NE(worker, nullptr);
    // A kit map at twice the session's rate, with one hit on the hi-hat from 1.0 s to 1.1 s.
    auto plan = std::make_shared<map::TriggerPlan>();
    plan->fullKitPlan = true;
    // Plan positions count two for each session sample, so the window from 88200 to 97020 covers
    // session samples 44100 to 48510.
    plan->rateNum = 2;
    plan->captureWindows[core::Lane::Hat] = {{.position = 2 * 48510, .windowStart = 2 * 44100}};
    rig.processor().context().engine.installMapSnapshot(plan);
    struct Case {
        std::int64_t position;
        bool inside;
    };
    // The start of the window belongs to the hit and its end does not: 44099 is outside, 44100 and
    // 48509 are inside, 48510 is outside again.
    for (const auto& [position, inside] :
         std::initializer_list<Case>{{44100 - 1, false}, {44100, true}, {48510 - 1, true}, {48510, false}}) {
        EXPECT_EQ(AraRenderer::isInsideKnownHit(rig.port(), position), inside) << position;
    }

    std::vector<std::string> stateLines;
    log::setLineObserver([&](std::string_view line) {
        if (const auto text = test::traceText(line); text.starts_with("D 0x0426 "))
            stateLines.push_back(text);
    });
    // Outside the hit a jump costs no pre-roll; inside it the stems hear the half second before it again.
    const auto pushes = [&] { return worker->stats().pushCalls.load(); };
    rig.block(2 * 44100);
    // Read after the jump to 2.0 s, so the difference below holds only what the jump into the hit
    // has pushed.
    const auto before = pushes();
    rig.block(44100 + 2048);
    EXPECT_EQ(rig.counters().knownHitJumps.load(), 1u);
    // Half a second is 22050 samples, at least 43 whole blocks; a single block without pre-roll
    // would stay far below that.
    EXPECT_GE(pushes() - before, 22050u / blockSize) << "the pre-roll went through the stem worker";

    // The render state has the count.
    const auto counted = [&] {
        // Any line will do, since lines written before the jump still have the old count. The
        // count stays at 1 because the jump to 2.0 s missed the hit.
        return std::ranges::any_of(stateLines, [](const std::string& line) {
            const auto values = test::traceValues(line);
            return values.size() == 22u && values[21] == "1";
        });
    };
    EXPECT_TRUE(rig.tickUntil(counted));
    log::setLineObserver({});
}

TEST(WarmUp, TheEnginesRegionPlanHoldsEachPlayedRegionAndTheRenderStateCountsIt)
{
    // The stem worker is not waited for: the region plan does not depend on stems being heard.
    KitRenderRig rig({.kind = HostProfile::Kind::Cubase}, 3.0);
    std::vector<std::string> stateLines;
    log::setLineObserver([&](std::string_view line) {
        if (const auto text = test::traceText(line); text.starts_with("D 0x0426 "))
            stateLines.push_back(text);
    });
    rig.processor().timerCallback();
    // One block into the second region, so this region is being played when the state is logged.
    rig.block(rig.secondRegionStart(3.0) + blockSize);
    EXPECT_TRUE(rig.tickUntil([&] { return !stateLines.empty(); }));
    log::setLineObserver({});
    ASSERT_FALSE(stateLines.empty());
    const auto state = test::traceValues(stateLines.back());
    ASSERT_EQ(state.size(), 22u);
    EXPECT_EQ(state[4], "2") << "the two regions with the gap between them";
    EXPECT_GT(std::stof(state[15]), 0.0f) << "the longest block";
}

TEST(WarmUp, MovingTheStoppedPositionAbandonsTheWarmUpUnderWay)
{
    KitRenderRig rig({.kind = HostProfile::Kind::Cubase});
    ASSERT_TRUE(rig.startHearingTheStems()) << "the stems never came";
    TrackInsert insert(rig);
    insert.stoppedAt(rig.regionEnd() / 3);
    // Waits only until the warm-up has begun; it must still be under way when the position moves,
    // or there would be nothing to abandon.
    ASSERT_TRUE(rig.tickUntil([&] { return rig.warmUps().pacedBegun.load() == 1; }));
    const std::int64_t resumeAt = rig.regionEnd() / 2;
    insert.stoppedAt(resumeAt);

    ASSERT_TRUE(rig.tickUntil([&] { return rig.warmUps().pacedDone.load() == 1; }));
    // One begun and given up for the old position, one done for the new one, which is also the
    // last target.
    EXPECT_EQ(rig.warmUps().pacedAbandoned.load(), 1);
    EXPECT_EQ(rig.warmUps().lastPacedTarget.load(), resumeAt);
    const auto jumps = rig.counters().jumps.load();
    rig.block(resumeAt);
    EXPECT_EQ(rig.counters().jumps.load(), jumps);
}

/// A loop over both regions; the host plays the first to its end and then, in the gap, calls the instance no more.
/// Returns where the last block ended.
std::int64_t playIntoTheGap(KitRenderRig& rig, std::int64_t loopEnd)
{
    // Set before playback starts. The loop is given in samples, from the start of the first region
    // to the caller's end.
    rig.instance.binding->aaxLoopChanged(true, 0, loopEnd);
    EXPECT_TRUE(rig.tickUntil([&] {
        const auto* worker = rig.processor().kit().feed().worker();
        return worker && worker->isRunning();
    }));
    auto at = rig.playUntilTheStemsAreHeard(0, rig.regionEnd());
    EXPECT_GE(at, 0) << "the stems never came";
    // Goes on where the stems were first heard; a position of -1 skips the loop. The last block
    // may run past the region: with an end at 100000 it would stop at 100352.
    for (; at >= 0 && at < rig.regionEnd(); at += blockSize)
        rig.block(at);
    return at;
}

TEST(WarmUp, ALoopedGapTwoSecondsBeforeTheNextRegionIsBridgedAndFourSecondsIsNot)
{
    // The two parts below differ only in the gap. Each has its own scope, so the first rig is gone
    // before the second is built.
    const HostProfile aax{.kind = HostProfile::Kind::Other, .wrapper = HostProfile::Wrapper::Aax};
    {
        KitRenderRig rig(aax, 2.0);
        const auto nextRegion = rig.secondRegionStart(2.0);
        // The loop ends where the second region ends. The check also stops the test when the stems
        // were not heard, as the helper then returns -1.
        ASSERT_GE(playIntoTheGap(rig, nextRegion + rig.regionEnd()), rig.regionEnd());
        ASSERT_TRUE(rig.tickUntil([&] { return rig.warmUps().bridgesDone.load() == 1; }));
        // The engine now stands at the next region, which the planner sees as no gap.
        ASSERT_TRUE(rig.tickUntil([&] {
            return rig.warmUps().bridgeReason.load() == static_cast<std::int32_t>(BridgeReason::InsideRegion);
        }));
        // The position at which the bridge expects the host to call again; blocks from there on
        // must not count as a jump.
        EXPECT_EQ(rig.warmUps().bridgeExpected.load(), nextRegion);
        EXPECT_EQ(rig.warmUps().bridgesDone.load(), 1);

        const auto jumps = rig.counters().jumps.load();
        rig.block(nextRegion);
        rig.block(nextRegion + blockSize);
        EXPECT_EQ(rig.counters().jumps.load(), jumps) << "the next region goes on from the bridge";
    }
    {
        KitRenderRig rig(aax, 4.0);
        playIntoTheGap(rig, rig.secondRegionStart(4.0) + rig.regionEnd());
        // Waiting for the reason proves that the planner has looked at this gap and refused it; a
        // count of 0 alone could mean that it had not run yet.
        ASSERT_TRUE(rig.tickUntil(
            [&] { return rig.warmUps().bridgeReason.load() == static_cast<std::int32_t>(BridgeReason::TooFar); }));
        EXPECT_EQ(rig.warmUps().bridgesDone.load(), 0);
    }
}

} // namespace
} // namespace bt6::ara
