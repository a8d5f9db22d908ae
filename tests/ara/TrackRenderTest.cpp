#include "ara/render/AraRenderer.h"

#include "ara/document/EditLock.h"
#include "ara/instance/InstanceBinding.h"
#include "core/log/Log.h"
#include "drums/Sets.h"
#include "drums/Track.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/ara/BoundInstance.h"
#include "processor/block/BlockRenderer.h"
#include "processor/host/LatencyReport.h"
#include "processor/kit/KitSupervisor.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/ara/TestHost.h"
#include "support/gui/StateBytes.h"

#include <gmock/gmock.h>

#include <set>
#include <thread>

namespace bt6::ara {
namespace {

constexpr double sessionRate = 44100.0;
constexpr int blockSize = 512;

using test::TestPlayHead;

using test::setInputMode;

/// The rate of a track's recording and that of the session that plays it.
struct Rates {
    double source = 48000.0;
    double session = sessionRate;

    /// The session's sample at a sample of the source.
    double toSession(std::int64_t sourceSample) const { return static_cast<double>(sourceSample) * session / source; }
};

/// A host that binds per event (unless told otherwise), with one track of snare strokes recorded at 48 kHz, and the
/// instance that renders it in a 44.1 kHz session (unless told otherwise) once its analysis is done: the playback
/// renderer of its region, or in a host that binds per track the track's editor renderer, which plays the track map.
struct RenderRig {
    test::TestHost host;
    std::unique_ptr<AraDocumentController6> controller = std::make_unique<AraDocumentController6>(host);
    Rates rates;
    drums::Track drums;
    test::TestTrack track;
    BoundInstance instance;
    TestPlayHead playHead;

    explicit RenderRig(HostProfile profile = {.kind = HostProfile::Kind::Cubase}, int strokes = 12,
                       Rates trackRates = {})
        : rates(trackRates),
          drums(drums::renderTrack(drums::crescendo({.force = 1.0f}, strokes, 0.5, 0.7f), rates.source))
    {
        test::startMessageThread();
        track = test::addTrack(*controller, host, {.name = "Snare", .sourceId = "src", .sampleRate = rates.source},
                               test::monoBuffer(drums.mix));
        const bool perEvent = profile.bindsPerEvent();
        instance = makeBoundInstance(std::move(profile));
        const auto state = test::stateOf(
            {test::laneSetsChunk({{core::Lane::Snare, drums::writeSet(test::scratchPath("snare.qub"))}})});
        processor().setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        EXPECT_TRUE(
            test::pumpUntil([&] { return processor().context().engine.laneInstrument(core::Lane::Snare) != nullptr; }));
        setInputMode(processor(), 1.0f);
        if (perEvent) {
            auto& renderer = controller->createPlaybackRenderer();
            controller->beginEditing();
            renderer.addPlaybackRegion(*track.region);
            controller->endEditing();
            instance.binding->bindToDocumentController(*controller, {.playbackRenderer = &renderer});
        } else {
            auto& editor = controller->createEditorRenderer();
            editor.addRegionSequence(*track.sequence);
            instance.binding->bindToDocumentController(*controller, {.editorRenderer = &editor});
        }
        processor().setPlayHead(&playHead);
        processor().prepareToPlay(rates.session, blockSize);
    }

    /// The whole track, in session samples.
    std::int64_t length() const { return static_cast<std::int64_t>(rates.toSession(std::ssize(drums.mix))); }

    Brontal6AudioProcessor& processor() { return *instance.processor; }
    const RenderCounters& counters() { return instance.binding->renderer().counters(); }

    /// Ticks the processor's timer until the track is analysed and the engine plays the analysis.
    bool analyse()
    {
        const bool analysed = test::pumpUntil([&] {
            processor().timerCallback();
            return instance.binding->analysis().completedPasses() > 0 &&
                   instance.binding->analysis().outstandingJobs() == 0;
        });
        return analysed && test::pumpUntil([&] {
                   processor().timerCallback();
                   const auto* plan = processor().context().engine.playingPlan();
                   return plan && !plan->lanes[core::Lane::Snare].empty();
               });
    }

    /// One block as the host plays it at `position`. Returns the note-on times, in session samples.
    std::vector<std::int64_t> play(std::int64_t position, int frames = blockSize, bool playing = true)
    {
        playHead.info.setIsPlaying(playing);
        playHead.info.setTimeInSamples(position);
        juce::AudioBuffer<float> buffer(2, frames);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.ensureSize(4096);
        {
            const juce::ScopedLock audio(processor().getCallbackLock());
            blocksBegun.fetch_add(1);
            // An offline render may wait, and its engine reads samples as it goes.
            std::optional<test::AllocationGuard> guard;
            if (!processor().isNonRealtime())
                guard.emplace();
            processor().processBlock(buffer, midi);
            blocksEnded.fetch_add(1);
        }
        std::vector<std::int64_t> notes;
        for (const auto event : midi)
            if (event.getMessage().isNoteOn())
                notes.push_back(position + event.samplePosition);
        return notes;
    }

    /// Blocks that have taken the callback lock, as a host's audio thread does before it calls the processor.
    std::atomic<int> blocksBegun{0};
    /// Of them, those that the processor is done with. While the lock is free between the two, a block waits.
    std::atomic<int> blocksEnded{0};

    /// Has the host place the track's clip `seconds` later on its timeline.
    void moveClip(double seconds)
    {
        auto& region = *track.region;
        controller->beginEditing();
        controller->updatePlaybackRegionProperties(
            region, {.hostRef = region.hostRef,
                     .sequence = region.sequence,
                     .startInPlaybackSeconds = region.startInPlaybackSeconds + seconds,
                     .durationInPlaybackSeconds = region.durationInPlaybackSeconds,
                     .startInModificationSeconds = region.startInModificationSeconds,
                     .durationInModificationSeconds = region.durationInModificationSeconds});
        controller->endEditing();
    }

    std::vector<std::int64_t> playThrough(std::int64_t from, std::int64_t to)
    {
        std::vector<std::int64_t> notes;
        for (auto at = from; at < to; at += blockSize)
            for (const auto note : play(at))
                notes.push_back(note);
        return notes;
    }
};

TEST(TrackRender, ATrackRenderReportsNoLatencyAndPlaysEveryHitOnItsOnsetAtAnySessionRate)
{
    for (const Rates rates : {Rates{48000.0, 44100.0}, Rates{44100.0, 48000.0}, Rates{48000.0, 96000.0}}) {
        SCOPED_TRACE(testing::Message() << rates.source << " Hz in " << rates.session << " Hz");
        RenderRig rig({.kind = HostProfile::Kind::Cubase}, 12, rates);
        ASSERT_EQ(rig.instance.binding->renderMode(), RenderMode::TrackRender);
        ASSERT_TRUE(rig.analyse());
        EXPECT_EQ(rig.processor().latency().samples(), 0);
        EXPECT_EQ(rig.processor().getLatencySamples(), 0);

        const auto notes = rig.playThrough(0, rig.length());
        const auto onsets = rig.drums.onsets();
        ASSERT_EQ(notes.size(), onsets.size());
        for (std::size_t i = 0; i < onsets.size(); ++i)
            EXPECT_NEAR(notes[i], rates.toSession(onsets[i]), rates.session * 0.0005) << i;
        EXPECT_GT(rig.counters().blocksRead.load(), 0u);
        EXPECT_EQ(rig.counters().jumps.load(), 1u) << "only the start counts as a jump";
        EXPECT_EQ(rig.instance.binding->renderer().liveAlignment().levelCount(), 0)
            << "without the editor view the input is not compared";
    }
}

TEST(TrackRender, AnOfflineBounceStartedAtOnceWaitsForTheAnalysisAndEqualsTheRealTimeRender)
{
    RenderRig live;
    ASSERT_TRUE(live.analyse());
    const auto heard = live.playThrough(0, live.length());
    ASSERT_EQ(heard.size(), live.drums.onsets().size());

    RenderRig bounce;
    bounce.processor().setNonRealtime(true);
    std::vector<std::int64_t> bounced;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        bounced = bounce.playThrough(0, bounce.length());
        done = true;
    });
    // The analysis starts on the message thread's next tick, so nothing is pumped before the bounce's first block is
    // inside the processor: the callback lock comes free once that block waits, or once it is over.
    while (bounce.blocksBegun.load() == 0)
        std::this_thread::yield();
    {
        const juce::ScopedLock reached(bounce.processor().getCallbackLock());
    }
    EXPECT_TRUE(test::pumpUntil([&] {
        bounce.processor().timerCallback();
        return done.load();
    }));
    audio.join();
    EXPECT_EQ(bounced, heard);
    EXPECT_GE(bounce.counters().analysisWaits.load(), 1u);
    EXPECT_EQ(bounce.counters().analysisWaitTimeouts.load(), 0u);
}

TEST(TrackRender, AnOfflineBounceWaitsForAnEditOfTheDocumentToEndRatherThanPassOverItsBlocks)
{
    RenderRig live;
    ASSERT_TRUE(live.analyse());
    // From the block that holds the first stroke: a block passed over loses it.
    const std::int64_t from = live.playThrough(0, live.length()).front() / blockSize * blockSize;
    const auto heard = live.playThrough(from, live.length());

    RenderRig bounce;
    ASSERT_TRUE(bounce.analyse());
    bounce.processor().setNonRealtime(true);
    std::vector<std::int64_t> bounced;
    std::thread audio;
    {
        const EditScope edit(bounce.controller->editLock());
        audio = std::thread([&] { bounced = bounce.playThrough(from, bounce.length()); });
        // A block that is passed over lets the next one begin; one that waits holds the bounce until the edit ends.
        test::pumpUntil([&] { return bounce.blocksBegun.load() >= 2; }, 200);
    }
    audio.join();
    EXPECT_EQ(bounced, heard);
}

TEST(TrackRender, ABounceStartedStraightAfterTheClipMovedPlaysItsHitsWhereTheClipNowIs)
{
    for (const auto kind : {HostProfile::Kind::Other, HostProfile::Kind::Cubase}) {
        SCOPED_TRACE(static_cast<int>(kind));
        RenderRig bounce({.kind = kind});
        ASSERT_TRUE(bounce.analyse());
        constexpr double movedSeconds = 1.0;
        const auto moved = static_cast<std::int64_t>(movedSeconds * sessionRate);
        bounce.moveClip(movedSeconds);
        bounce.processor().setNonRealtime(true);
        // The host puts the output of an instance that reports a latency that much earlier.
        const std::int64_t latency = bounce.processor().getLatencySamples();
        std::vector<std::int64_t> bounced;
        std::atomic<bool> done{false};
        std::thread audio([&] {
            bounced = bounce.playThrough(0, moved + bounce.length() + latency);
            done = true;
        });
        // The message thread, which takes the edit in, stands still until a block waits for it or the bounce has
        // passed the moved clip's first stroke.
        const auto onsets = bounce.drums.onsets();
        const auto pastFirstStroke = static_cast<int>((moved + bounce.rates.toSession(onsets.front())) / blockSize) + 2;
        const auto waitsOrHasPassed = [&] {
            const juce::ScopedLock audioOut(bounce.processor().getCallbackLock());
            return done.load() || bounce.blocksBegun.load() >= pastFirstStroke ||
                   bounce.blocksBegun.load() > bounce.blocksEnded.load();
        };
        while (!waitsOrHasPassed())
            std::this_thread::yield();
        EXPECT_TRUE(test::pumpUntil([&] {
            bounce.processor().timerCallback();
            return done.load();
        }));
        audio.join();
        ASSERT_EQ(bounced.size(), onsets.size());
        for (std::size_t i = 0; i < onsets.size(); ++i)
            EXPECT_NEAR(bounced[i] - latency, moved + bounce.rates.toSession(onsets[i]), sessionRate * 0.0005) << i;
    }
}

TEST(TrackRender, AKitModeBounceStartedAtOnceWaitsForTheStemsRatherThanPlayTheCurrentLaneFromTheWholeKit)
{
    RenderRig bounce;
    setInputMode(bounce.processor(), 2.0f);
    ASSERT_TRUE(bounce.processor().context().isKitInputMode());
    bounce.processor().setNonRealtime(true);
    int blocks = 0, withoutStems = 0;
    std::vector<std::int64_t> notes;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (std::int64_t at = 0; at < bounce.length(); at += blockSize, ++blocks) {
            for (const auto note : bounce.play(at))
                notes.push_back(note);
            const juce::ScopedLock block(bounce.processor().getCallbackLock());
            withoutStems += !bounce.processor().kit().isSeparating();
        }
        done = true;
    });
    EXPECT_TRUE(test::pumpUntil([&] {
        bounce.processor().timerCallback();
        return done.load();
    }));
    audio.join();
    ASSERT_GT(blocks, 0);
    EXPECT_EQ(withoutStems, 0) << "of " << blocks << " blocks";
    EXPECT_FALSE(notes.empty());
}

TEST(TrackRender, SmallJitterIsIgnoredUntilItRepeatsAndAJumpPrerolls)
{
    RenderRig rig;
    ASSERT_TRUE(rig.analyse());
    rig.play(0);
    rig.play(blockSize);
    ASSERT_EQ(rig.counters().jumps.load(), 1u);

    // Three samples late, once: taken as the expected position.
    std::int64_t at = 2 * blockSize;
    rig.play(at + 3);
    EXPECT_EQ(rig.counters().jumps.load(), 1u);
    EXPECT_EQ(rig.counters().jitterSnaps.load(), 1u);
    // The same offset again and again: the sixth block in a row takes the host's timeline as it is.
    at += blockSize;
    for (int repeat = 2; repeat <= 6; ++repeat, at += blockSize)
        rig.play(at + 3);
    EXPECT_EQ(rig.counters().offsetAccepts.load(), 1u);
    EXPECT_EQ(rig.counters().jitterSnaps.load(), 5u);
    rig.play(at + 3);
    EXPECT_EQ(rig.counters().jumps.load(), 1u) << "the accepted offset now continues";

    // The log has both counts.
    std::vector<std::string> lines;
    log::setLineObserver([&](std::string_view line) {
        if (line.find("D 0x0438 ") != std::string_view::npos)
            lines.emplace_back(line);
    });
    rig.instance.binding->poll();
    rig.instance.binding->poll();
    log::setLineObserver({});
    ASSERT_EQ(lines.size(), 1u) << "at most one a second";
    EXPECT_THAT(lines.front(), testing::EndsWith(" 5 1 0 0 0 0\n"));

    // A jump of a few seconds resets the engine and pre-rolls before the new position.
    const auto stamps = rig.counters().prerollStamp.load();
    rig.play(5 * 44100);
    EXPECT_EQ(rig.counters().jumps.load(), 2u);
    EXPECT_EQ(rig.counters().prerollStamp.load(), stamps + 1);
}

TEST(TrackRender, AJumpStartsTheChoiceOfSamplesAgainFromItsSeeds)
{
    RenderRig rig;
    // Eight takes to a cell, so that the choice draws from the generator.
    auto& engine = rig.processor().context().engine;
    const auto twoTakes = engine.laneInstrument(core::Lane::Snare);
    const auto state = test::stateOf({test::laneSetsChunk(
        {{core::Lane::Snare, drums::writeSet(test::scratchPath("takes.qub"), drums::SetRecipe{.takes = 8})}})});
    rig.processor().setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_TRUE(test::pumpUntil([&]() -> bool { return engine.laneInstrument(core::Lane::Snare) != twoTakes; }));
    auto& chain = engine.lane(core::Lane::Snare).chain;
    const auto picks = [&] {
        std::vector<int> samples;
        for (int pick = 0; pick < 16; ++pick)
            samples.push_back(chain.pickSample(0.9f, chain.defaultArticulation()).sampleId);
        return samples;
    };

    rig.play(0);
    const auto first = picks();
    ASSERT_GT(std::set<int>(first.begin(), first.end()).size(), 2u) << "the choice is random";
    // Past the track's end, where the pre-roll hears nothing.
    rig.play(10 * 44100);
    EXPECT_EQ(rig.counters().jumps.load(), 2u);
    EXPECT_EQ(picks(), first);
    rig.play(10 * 44100 + blockSize);
    EXPECT_NE(picks(), first) << "without a jump the choice goes on";
}

TEST(TrackRender, AJumpIntoTheLoopOnceTheHostCameRoundPrerollsFromTheLoopsEnd)
{
    // Offline the pre-roll waits for the host's audio and hears all of it.
    RenderRig rig;
    ASSERT_TRUE(rig.analyse());
    rig.processor().setNonRealtime(true);
    // Strokes every half second from a quarter second on; the loop starts between two and ends just after one.
    const std::int64_t start = 66150, end = 101430, at = start + blockSize;
    rig.instance.binding->aaxLoopChanged(true, start, end);
    auto& shared = rig.controller->transport();
    const auto& lane = rig.processor().context().engine.lane(core::Lane::Snare);
    struct Case {
        bool observerPlaying;
        std::int64_t observerPosition;
        bool hearsTheStroke;
    };
    // The observer heard the loop's end and then its start; it has not come round yet; it is not playing.
    for (const auto& [playing, observed, hears] :
         std::initializer_list<Case>{{true, end - 100, true}, {true, at - 100, false}, {false, end - 100, false}}) {
        shared.observerPlaying.store(playing);
        shared.observerPosition.store(observed);
        shared.loopWraps.store(0);
        rig.play(5 * 44100);
        rig.play(at);
        // The lane's last 0.2 s of input end where the block starts: just after the stroke at 2.25 s when the
        // pre-roll came through the loop's end, a quarter second after the one at 1.25 s when it did not.
        EXPECT_EQ(lane.recentInputPeak() > 0.1f, hears) << playing << " " << observed << " " << lane.recentInputPeak();
    }

    // The render state has the largest sample that the engine put out over the track.
    std::vector<std::string> lines;
    log::setLineObserver([&](std::string_view line) {
        if (line.find("D 0x0426 ") != std::string_view::npos)
            lines.emplace_back(line);
    });
    rig.instance.binding->poll();
    log::setLineObserver({});
    ASSERT_EQ(lines.size(), 1u);
    const auto state = test::traceValues(test::traceText(lines.front()));
    ASSERT_EQ(state.size(), 22u);
    EXPECT_GT(std::stof(state[12]), 0.0f);
}

TEST(TrackRender, TheTracksAudioIsTheDocumentsAndNoLiveInputForTheSetEditorsCapture)
{
    RenderRig rig;
    ASSERT_TRUE(rig.analyse());
    // Offline every read waits for the host's audio.
    rig.processor().setNonRealtime(true);
    auto& capture = rig.processor().renderer().liveCapture;
    capture.setArmed(true);
    rig.playThrough(0, 44100);
    EXPECT_GT(rig.counters().blocksRead.load(), rig.counters().silentBlocks.load()) << "the track was heard";
    std::vector<float> captured;
    capture.drainInto(captured);
    EXPECT_TRUE(captured.empty()) << captured.size();
}

TEST(TrackRender, OnceTheHostStopsASteinbergHostsTrackGetsItsCurvesAgain)
{
    RenderRig rig;
    ASSERT_TRUE(rig.analyse());
    auto& curves = rig.instance.binding->analysis().curves();
    ASSERT_TRUE(test::pumpUntil([&] {
        rig.processor().timerCallback();
        return !curves.isJobRunning() && rig.instance.binding->analysis().outstandingJobs() == 0;
    }));
    rig.play(0);
    rig.play(blockSize);
    rig.play(2 * blockSize, blockSize, false);
    ASSERT_FALSE(rig.processor().context().engine.hostPlaying())
        << "the engine renders nothing while stopped, yet knows that the host stands";
    EXPECT_FALSE(rig.instance.binding->hostIsPlaying());

    // The track's audio changes while the host stands still: the curves are read again.
    const auto started = curves.jobsStarted();
    rig.controller->beginEditing();
    rig.controller->updateAudioSourceContent(*rig.track.source, 0);
    rig.controller->endEditing();
    curves.poll(juce::Time::getMillisecondCounterHiRes());
    EXPECT_EQ(curves.jobsStarted(), started + 1);
}

TEST(TrackRender, ThePrerollIsHalfASecondLiveAndThreeOfflineWithinTheDocumentsLimit)
{
    struct Case {
        bool long_;
        double limitSeconds;
        std::int64_t latency;
        std::int64_t samples;
    };
    for (const auto& [long_, limit, latency, samples] : std::initializer_list<Case>{
             {false, 4.0, 0, 22050}, {true, 4.0, 0, 132300}, {true, 2.0, 64, 88200 + 64}, {false, -1.0, 10, 10}}) {
        EXPECT_EQ(AraRenderer::prerollLength(sessionRate, limit, long_, latency), samples) << long_ << limit;
    }
}

TEST(TrackRender, WhileStoppedTheReadersHoldThePrerollOrWhatFollowsTheLastWarmUp)
{
    struct Case {
        std::int64_t position, latency, preroll, plannedTarget, plannedLatency;
        AraRenderer::ReadAhead ahead;
    };
    for (const auto& [position, latency, preroll, target, plannedLatency, ahead] : std::initializer_list<Case>{
             {88200, 64, 22050 + 64, -1, -1, {66150, 132364}},    // what a jump there pre-rolls
             {1000, 64, 22050 + 64, -1, -1, {0, 66214}},          // not before the start
             {88200, 64, 22050 + 64, 44100, 64, {44164, 110378}}, // after the warm-up's target
             {88200, 64, 22050 + 64, 44100, 0, {66150, 132364}},  // a warm-up for another latency
         }) {
        EXPECT_EQ(AraRenderer::stoppedReadAhead(position, latency, preroll, target, plannedLatency, sessionRate), ahead)
            << position << " " << target;
    }
}

TEST(TrackRender, WhileStoppedTheBlockIsSilentAndTheNextPlayingBlockIsAJump)
{
    RenderRig rig;
    ASSERT_TRUE(rig.analyse());
    rig.play(0, blockSize, false);
    EXPECT_EQ(rig.counters().idleBlocks.load(), 1u);
    EXPECT_EQ(rig.counters().blocksRead.load(), 0u);
    rig.play(44100);
    EXPECT_EQ(rig.counters().jumps.load(), 1u);
    // A block longer than prepared is silence, without a read.
    rig.play(44100 + blockSize, 2 * blockSize);
    EXPECT_EQ(rig.counters().blocksRead.load(), 1u);
}

TEST(TrackRender, AnOldReapersInsertOpensItsReadersOnceAndAgainWhenTheSourceChanges)
{
    test::TestHost host;
    AraDocumentController6 controller(host);
    juce::AudioBuffer<float> audio(1, 44100);
    audio.clear();
    const auto track = test::addTrack(controller, host, {.name = "Snare", .sourceId = "src"}, std::move(audio));
    auto instance =
        makeBoundInstance({.kind = HostProfile::Kind::Reaper, .getAppVersion = [] { return std::string("6.83"); }});
    auto& editor = controller.createEditorRenderer();
    editor.addRegionSequence(*track.sequence);
    instance.binding->bindToDocumentController(controller, {.editorRenderer = &editor});
    instance.processor->prepareToPlay(sessionRate, blockSize);
    instance.binding->poll();
    ASSERT_EQ(instance.binding->renderMode(), RenderMode::EditorInsert);
    EXPECT_FALSE(instance.binding->hasZeroLatency());
    const int opened = controller.sourceReopenCount();
    instance.binding->poll();
    EXPECT_EQ(controller.sourceReopenCount(), opened) << "nothing changed";

    controller.beginEditing();
    controller.updateAudioSourceContent(*track.source, 0);
    controller.endEditing();
    instance.binding->poll();
    EXPECT_EQ(controller.sourceReopenCount(), opened + 1);
}

/// A host that binds per track, with one track of snare strokes, and the instance that plays its region.
struct RegionPlayerRig {
    test::TestHost host;
    AraDocumentController6 controller{host};
    drums::Track drums;
    test::TestTrack track;
    BoundInstance instance = makeBoundInstance({});
    TestPlayHead head;

    explicit RegionPlayerRig(int strokes)
        : drums(drums::renderTrack(drums::crescendo({.force = 1.0f}, strokes, 0.5, 0.7f), sessionRate))
    {
        track = test::addTrack(controller, host, {.name = "Snare", .sourceId = "src"}, test::monoBuffer(drums.mix));
        auto& renderer = controller.createPlaybackRenderer();
        controller.beginEditing();
        renderer.addPlaybackRegion(*track.region);
        controller.endEditing();
        instance.binding->bindToDocumentController(controller, {.playbackRenderer = &renderer});
        instance.processor->setPlayHead(&head);
        instance.processor->prepareToPlay(sessionRate, blockSize);
    }
};

TEST(TrackRender, ARegionPlayerPlaysTheRegionsAudioAndPassesTheInputWhileStopped)
{
    RegionPlayerRig rig(4);
    auto& instance = rig.instance;
    auto& head = rig.head;
    const auto& drums = rig.drums;
    ASSERT_EQ(instance.binding->renderMode(), RenderMode::RegionPlayback);

    const auto block = [&](std::int64_t position, bool playing) {
        head.info.setIsPlaying(playing);
        head.info.setTimeInSamples(position);
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(channel), 0.25f, blockSize);
        juce::MidiBuffer midi;
        {
            const juce::ScopedLock audio(instance.processor->getCallbackLock());
            const test::AllocationGuard guard;
            instance.processor->processBlock(buffer, midi);
        }
        return std::vector<float>(buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize);
    };
    EXPECT_THAT(block(0, false), testing::Each(0.25f));
    const std::int64_t onset = drums.onsets().front();
    std::vector<float> played;
    // The readers fill in the background; the first blocks may come before them.
    ASSERT_TRUE(test::pumpUntil([&] {
        played = block(onset, true);
        return std::ranges::any_of(played, [](float value) { return value != 0.0f; });
    }));
    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR(played[static_cast<std::size_t>(i)], drums.mix[static_cast<std::size_t>(onset + i)], 1e-6f) << i;
}

TEST(TrackRender, AnOfflineRegionPlayerWaitsForAnEditOfTheDocumentToEndRatherThanPassOverItsBlocks)
{
    RegionPlayerRig rig(4);
    ASSERT_EQ(rig.instance.binding->renderMode(), RenderMode::RegionPlayback);
    auto& processor = *rig.instance.processor;
    processor.setNonRealtime(true);
    // From the block that holds the first stroke: a block passed over is silent.
    const std::int64_t from = rig.drums.onsets().front() / blockSize * blockSize;
    const std::int64_t to = from + 8 * blockSize;
    std::atomic<int> begun{0};
    std::vector<float> bounced;
    std::thread audio;
    {
        const EditScope edit(rig.controller.editLock());
        audio = std::thread([&] {
            for (auto at = from; at < to; at += blockSize) {
                rig.head.info.setIsPlaying(true);
                rig.head.info.setTimeInSamples(at);
                juce::AudioBuffer<float> buffer(2, blockSize);
                juce::MidiBuffer midi;
                {
                    const juce::ScopedLock callback(processor.getCallbackLock());
                    begun.fetch_add(1);
                    processor.processBlock(buffer, midi);
                }
                bounced.insert(bounced.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize);
            }
        });
        // A block that is passed over lets the next one begin; one that waits holds the bounce until the edit ends.
        test::pumpUntil([&] { return begun.load() >= 2; }, 200);
    }
    audio.join();
    ASSERT_EQ(std::ssize(bounced), to - from);
    for (std::size_t i = 0; i < bounced.size(); ++i)
        ASSERT_NEAR(bounced[i], rig.drums.mix[static_cast<std::size_t>(from) + i], 1e-6f) << i;
}

TEST(TrackRender, ARegionPlayersFirstSecondsAreLoggedOnceASecond)
{
    RegionPlayerRig rig(12);
    auto& instance = rig.instance;
    auto& head = rig.head;
    ASSERT_EQ(instance.binding->renderMode(), RenderMode::RegionPlayback);

    std::int64_t at = 0;
    const auto playFor = [&](double seconds) {
        for (const auto end = at + static_cast<std::int64_t>(seconds * sessionRate); at < end; at += blockSize) {
            head.info.setIsPlaying(true);
            head.info.setTimeInSamples(at);
            juce::AudioBuffer<float> buffer(2, blockSize);
            juce::MidiBuffer midi;
            const juce::ScopedLock audio(instance.processor->getCallbackLock());
            instance.processor->processBlock(buffer, midi);
        }
    };
    std::vector<std::string> startups, reads;
    log::setLineObserver([&](std::string_view line) {
        const auto text = test::traceText(line);
        if (text.starts_with("D 0x0502 "))
            startups.push_back(text);
        else if (text.starts_with("D 0x0503 "))
            reads.push_back(text);
    });
    playFor(1.0);
    instance.binding->pollAt(5000.0);
    playFor(0.5);
    instance.binding->pollAt(5500.0);
    EXPECT_EQ(startups.size(), 1u) << "within the second";
    playFor(1.0);
    instance.binding->pollAt(6100.0);
    playFor(2.0);
    instance.binding->pollAt(7200.0);
    log::setLineObserver({});

    ASSERT_EQ(startups.size(), 2u) << "the fourth second is past";
    const auto first = test::traceValues(startups.front());
    ASSERT_EQ(first.size(), 21u);
    const auto blocksInASecond = (static_cast<std::int64_t>(sessionRate) + blockSize - 1) / blockSize;
    EXPECT_EQ(first[0], std::to_string(instance.processor->context().instanceNumber()));
    EXPECT_EQ(first[1], std::to_string(blocksInASecond * blockSize)) << "samples played";
    EXPECT_EQ(first[4], "0") << "the start position";
    EXPECT_EQ(first[6], "0") << "no block without a prepared renderer";
    EXPECT_EQ(first[9], "0") << "none offline";
    EXPECT_EQ(first[10], "0") << "none stopped";
    EXPECT_EQ(first[18], "1") << "the host plays";
    if (first[2] != "-1") {
        EXPECT_EQ(std::stoll(first[5]), std::stoll(first[2])) << "from position 0, offset and position agree";
    }
    const auto second = test::traceValues(startups.back());
    EXPECT_EQ(second[1], std::to_string((2 * blocksInASecond + 44) * blockSize));
    // The reads are the process's; a line comes with each report once any read was timed.
    EXPECT_LE(reads.size(), startups.size());
    for (const auto& line : reads) {
        const auto timed = test::traceValues(line);
        EXPECT_EQ(timed.size() % 3, 1u) << "the instance, then three values for each read";
        EXPECT_LE(timed.size(), 25u) << "the last eight reads at most";
    }
}

TEST(TrackRender, AnObserverPassesAudioThroughAndCountsLoopWraps)
{
    RenderRig rig;
    auto observer = makeBoundInstance({.kind = HostProfile::Kind::Cubase});
    auto& editor = rig.controller->createEditorRenderer();
    editor.addRegionSequence(*rig.track.sequence);
    observer.binding->bindToDocumentController(*rig.controller, {.editorRenderer = &editor});
    ASSERT_EQ(observer.binding->renderMode(), RenderMode::Observer);
    observer.binding->aaxLoopChanged(true, 1000, 5000);
    TestPlayHead head;
    observer.processor->setPlayHead(&head);
    observer.processor->prepareToPlay(sessionRate, blockSize);

    const auto block = [&](std::int64_t position, bool playing) {
        head.info.setIsPlaying(playing);
        head.info.setTimeInSamples(position);
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(channel), 0.25f, blockSize);
        juce::MidiBuffer midi;
        {
            const juce::ScopedLock audio(observer.processor->getCallbackLock());
            const test::AllocationGuard guard;
            observer.processor->processBlock(buffer, midi);
        }
        return buffer.getSample(0, 7);
    };
    EXPECT_EQ(block(4000, true), 0.25f);
    block(4512, true);
    block(1000, true); // back into the loop
    EXPECT_EQ(rig.controller->transport().loopWraps.load(), 1u);
    EXPECT_EQ(rig.controller->transport().loopStart.load(), 1000);
    EXPECT_EQ(observer.binding->aaxLoopChanged(false, 1000, 5000), -1);
    block(1512, false);
    EXPECT_EQ(rig.controller->transport().loopWraps.load(), 0u);
}

} // namespace
} // namespace bt6::ara
