/*
 * Drives the analysis of a host document from edit to finished hits, through a rig that joins a
 * test host, a document controller and a bound instance. A test edits the document, polls the
 * binding while the message loop runs, and then reads the map store. Pass counts are cumulative,
 * so a test that has seen one pass waits for two. Serial numbers show whether a pass was started,
 * completed counts whether it has ended.
 */
#include "ara/analysis/AraAnalysis.h"

#include "ara/instance/InstanceBinding.h"
#include "drums/Track.h"
#include "params/host/ParameterTree.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/Loadout.h"
#include "processor/ara/BoundInstance.h"
#include "processor/standalone/StandaloneWorkflow.h"
#include "support/MessageLoop.h"
#include "support/ara/TestHost.h"

#include <gmock/gmock.h>

namespace bt6::ara {
namespace {

constexpr double sessionRate = 44100.0;

using test::monoBuffer;
using test::setInputMode;

/// A host's document with one track of snare strokes, and an instance bound to it as the track's editor renderer in
/// a session at 44.1 kHz, or at `hostRate`.
struct AnalysisRig {
    // Members are destroyed in reverse order: the instance goes before the controller it is bound
    // to, and the controller before the host it was built on.
    test::TestHost host;
    std::unique_ptr<AraDocumentController6> controller = std::make_unique<AraDocumentController6>(host);
    drums::Track drums;
    double sourceRate;
    test::TestTrack track;
    BoundInstance instance;

    explicit AnalysisRig(double rate = 48000, int strokes = 12, bool sampleAccess = true, double hostRate = sessionRate)
        : drums(drums::renderTrack(drums::crescendo({.force = 1.0f}, strokes, 0.5, 0.7f), rate)), sourceRate(rate)
    {
        test::startMessageThread();
        track = test::addTrack(*controller, host,
                               {.name = "Snare", .sourceId = "src", .modificationId = "mod", .sampleRate = rate},
                               monoBuffer(drums.mix));
        // Access is withdrawn before the instance is bound, so even the first pass finds the
        // source unreadable.
        if (!sampleAccess) {
            controller->beginEditing();
            controller->enableAudioSourceSamplesAccess(*track.source, false);
            controller->endEditing();
        }
        instance = makeBoundInstance({});
        // The tests use 1 for a mode in which passes run, and 2 for kit mode, which puts them off.
        setInputMode(*instance.processor, 1.0f);
        // The session rate has to be known before binding, since hit positions are counted in
        // samples at that rate, not at the source's.
        instance.processor->prepareToPlay(hostRate, 512);
        auto& renderer = controller->createEditorRenderer();
        renderer.addRegionSequence(*track.sequence);
        instance.binding->bindToDocumentController(*controller, {.editorRenderer = &renderer});
    }

    AraAnalysis& analysis() { return instance.binding->analysis(); }
    map::MapStore& store() { return instance.processor->context().map.store; }

    /// Polls as the processor's timer does until `passes` passes have finished.
    bool pollUntilPasses(std::int64_t passes)
    {
        // Polling starts the work and the message loop lets its results arrive, so both take turns
        // here. Waiting for the outstanding jobs as well keeps a test from reading the store while
        // a further pass is still under way.
        return test::pumpUntil([&] {
            instance.binding->poll();
            return analysis().completedPasses() >= passes && analysis().outstandingJobs() == 0;
        });
    }

    std::vector<std::int64_t> expectedOnsets(double offsetSeconds = 0.0) const
    {
        std::vector<std::int64_t> onsets;
        // Converts source samples to session samples, then adds the offset. At a source rate of
        // 48000, onset 24000 becomes 22050, and with an offset of one second 66150. The result
        // holds only for rigs that run at `sessionRate`.
        for (const auto onset : drums.onsets())
            onsets.push_back(std::llround(onset * sessionRate / sourceRate + offsetSeconds * sessionRate));
        return onsets;
    }

    void expectHitsAt(const std::vector<std::int64_t>& onsets)
    {
        const auto hits = store().trackMap.hitsIn(core::Lane::Snare);
        // A failed assertion leaves only this helper, not the test that called it; here it keeps
        // the loop from indexing past the hits.
        ASSERT_EQ(hits.size(), onsets.size());
        // The tolerance is one millisecond, about 44 samples.
        for (std::size_t i = 0; i < onsets.size(); ++i)
            EXPECT_NEAR(hits[i].windowStart(store().trackMap.factor), onsets[i], sessionRate * 0.001) << i;
    }
};

TEST(AraAnalysis, AnalysesTheHostTrackAtTheSessionRateAndCoversItWhole)
{
    AnalysisRig rig;
    ASSERT_TRUE(rig.pollUntilPasses(1));
    // Zero stands for "nothing analysed", as the test that removes the region shows.
    EXPECT_NE(rig.analysis().analysedSignature(), 0u);
    EXPECT_TRUE(rig.analysis().trackBound());
    rig.expectHitsAt(rig.expectedOnsets());
    // The timeline is counted at the session rate: 48000 source samples take up 44100 of it.
    const auto length = std::llround(rig.drums.mix.size() * sessionRate / rig.sourceRate);
    EXPECT_EQ(rig.store().trackCoverage.timelineLength, length);
    EXPECT_TRUE(rig.store().trackCoverage.isComplete());
    EXPECT_FALSE(rig.instance.binding->exportMapBlock().empty()) << "the document keeps the analysed map";

    // Nothing changes in the document: no further pass.
    const auto serial = rig.analysis().passSerial();
    // Many polls, because a pass started by mistake need not come with the first one.
    for (int tick = 0; tick < 40; ++tick)
        rig.instance.binding->poll();
    EXPECT_EQ(rig.analysis().passSerial(), serial);
    EXPECT_FALSE(rig.analysis().isSettling());
}

TEST(AraAnalysis, KitModePutsThePassOffUntilTheModeLeavesKit)
{
    AnalysisRig rig;
    setInputMode(*rig.instance.processor, 2.0f);
    // No waiting for a pass here, as none is to start: a single poll is enough to put it off.
    rig.instance.binding->poll();
    EXPECT_TRUE(rig.analysis().deferredInKitMode());
    EXPECT_EQ(rig.analysis().outstandingJobs(), 0);
    EXPECT_TRUE(rig.store().trackMap.hitsIn(core::Lane::Snare).empty());

    setInputMode(*rig.instance.processor, 1.0f);
    ASSERT_TRUE(rig.pollUntilPasses(1));
    EXPECT_FALSE(rig.analysis().deferredInKitMode());
    rig.expectHitsAt(rig.expectedOnsets());
}

/// Gives the track's region new times, as the host's arrangement does.
void moveRegion(AnalysisRig& rig, double startSeconds, double playbackSeconds)
{
    auto& region = *rig.track.region;
    rig.controller->beginEditing();
    // The update hands over a complete set of properties. Those that stay the same are copied from
    // the region, because a field left out would be passed with its default value.
    rig.controller->updatePlaybackRegionProperties(
        region, {.hostRef = region.hostRef,
                 .sequence = region.sequence,
                 .startInPlaybackSeconds = startSeconds,
                 .durationInPlaybackSeconds = playbackSeconds,
                 .startInModificationSeconds = region.startInModificationSeconds,
                 .durationInModificationSeconds = region.durationInModificationSeconds});
    rig.controller->endEditing();
}

TEST(AraAnalysis, AMovedRegionTakesItsHitsAndEditsAlongAndNothingStaysAtTheOldPlace)
{
    AnalysisRig rig(44100, 6);
    ASSERT_TRUE(rig.pollUntilPasses(1));
    const auto before = rig.analysis().analysedSignature();
    auto& session = rig.instance.processor->context().map;
    // Copied before the move, since the hit's position changes with the new pass. The edit is
    // attached to the third hit, and the copy is what its shifted position is compared with.
    const auto edited = rig.store().trackMap.hitsIn(core::Lane::Snare)[2].position;
    ASSERT_NE(session.edits.velocityHitEdit(core::Lane::Snare, edited, 0.3f), 0u);

    // Source and session both run at 44100, so one second later means exactly 44100 positions
    // later for every hit and for the edit.
    moveRegion(rig, 1.0, rig.track.region->durationInPlaybackSeconds);
    ASSERT_TRUE(rig.pollUntilPasses(2));
    EXPECT_NE(rig.analysis().analysedSignature(), before);
    rig.expectHitsAt(rig.expectedOnsets(1.0));
    EXPECT_TRUE(rig.store().trackCoverage.isComplete());
    // The first second of the timeline held hits before the move. Finding it empty shows that the
    // new pass replaced them and did not merely add the shifted ones.
    EXPECT_TRUE(rig.store().trackMap.hitsIn(core::Lane::Snare, {0, 44100}).empty());

    const auto& edits = rig.store().trackMap.edits;
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].position, edited + 44100) << "the edit went along with its audio";
    EXPECT_FALSE(edits[0].anchorMissing) << "and acts on the hit there";
}

TEST(AraAnalysis, ATimeStretchedRegionIsNotAnalysedAndLosesItsHits)
{
    AnalysisRig rig(44100, 6);
    ASSERT_TRUE(rig.pollUntilPasses(1));
    ASSERT_FALSE(rig.store().trackMap.hitsIn(core::Lane::Snare).empty());

    // Only the playback duration doubles, while the duration in the modification stays. The two no
    // longer match, and that makes the region a stretched one.
    moveRegion(rig, 0.0, rig.track.region->durationInPlaybackSeconds * 2.0);
    // A pass that leaves the region out still counts as completed, so the wait ends although there
    // are no hits.
    ASSERT_TRUE(rig.pollUntilPasses(2));
    EXPECT_TRUE(rig.store().trackMap.hitsIn(core::Lane::Snare).empty());
}

TEST(AraAnalysis, RemovingEveryRegionDropsTheAnalysisOnce)
{
    AnalysisRig rig(44100, 4);
    ASSERT_TRUE(rig.pollUntilPasses(1));
    ASSERT_FALSE(rig.store().trackMap.hitsIn(core::Lane::Snare).empty());

    rig.controller->beginEditing();
    rig.controller->destroyPlaybackRegion(*rig.track.region);
    rig.controller->endEditing();
    // One poll must do the whole drop: the checks below follow without running the message loop,
    // so nothing may be left to a job.
    rig.instance.binding->poll();
    EXPECT_EQ(rig.analysis().analysedSignature(), 0u);
    EXPECT_TRUE(rig.store().trackMap.hitsIn(core::Lane::Snare).empty());
    EXPECT_TRUE(rig.instance.binding->exportMapBlock().empty());
    // Taken after the drop, so the comparison covers only the polls that follow.
    const auto serial = rig.analysis().passSerial();
    for (int tick = 0; tick < 5; ++tick)
        rig.instance.binding->poll();
    EXPECT_EQ(rig.analysis().passSerial(), serial) << "dropped once, and no pass over an empty track";
}

TEST(AraAnalysis, AFailedReadIsRetriedOnceSampleAccessReturns)
{
    AnalysisRig rig(44100, 4, false);
    // A pass that could not read its source also completes; the failure shows in the pending retry
    // and the incomplete coverage instead.
    ASSERT_TRUE(rig.pollUntilPasses(1));
    EXPECT_TRUE(rig.analysis().retryIsPending());
    // This is the `sourceId` that the rig gave the track.
    EXPECT_THAT(rig.analysis().retrySourceIds(), testing::ElementsAre("src"));
    EXPECT_TRUE(rig.store().trackMap.hitsIn(core::Lane::Snare).empty());
    EXPECT_FALSE(rig.store().trackCoverage.isComplete());

    // Polls without a change of access do not retry.
    for (int tick = 0; tick < 5; ++tick)
        rig.instance.binding->poll();
    EXPECT_EQ(rig.analysis().retryPassCount(), 0);

    rig.controller->beginEditing();
    rig.controller->enableAudioSourceSamplesAccess(*rig.track.source, true);
    rig.controller->endEditing();
    // The retry is an ordinary second pass in this count, and `retryPassCount` tells it apart.
    ASSERT_TRUE(rig.pollUntilPasses(2));
    EXPECT_EQ(rig.analysis().retryPassCount(), 1);
    EXPECT_FALSE(rig.analysis().retryIsPending());
    rig.expectHitsAt(rig.expectedOnsets());
    EXPECT_TRUE(rig.store().trackCoverage.isComplete());
}

TEST(AraAnalysis, RedetectRunsAFreshPassAndAChangedSourceIsAnalysedAgain)
{
    AnalysisRig rig(44100, 4);
    ASSERT_TRUE(rig.pollUntilPasses(1));
    // The document is unchanged here, so polling alone would not start another pass.
    ASSERT_TRUE(rig.analysis().redetectDocument());
    ASSERT_TRUE(rig.pollUntilPasses(2));
    rig.expectHitsAt(rig.expectedOnsets());

    // The host gives the source other audio: the strokes of a slower part, which replace the old hits.
    const auto slower = drums::renderTrack(drums::crescendo({.force = 1.0f}, 3, 0.6, 0.7f), 44100);
    auto audio = monoBuffer(slower.mix);
    // Keeps the new strokes and pads them with cleared samples to the old length, because the
    // source goes on with the sample count it was created with. It has to happen before
    // `rig.drums` is replaced, which supplies that length.
    audio.setSize(1, static_cast<int>(rig.drums.mix.size()), true, true);
    rig.host.replaceAudio(rig.track.source->hostRef, std::move(audio));
    rig.controller->beginEditing();
    // Replacing the audio in the host tells the controller nothing; this announcement is what
    // makes the source count as changed.
    rig.controller->updateAudioSourceContent(*rig.track.source, 0);
    rig.controller->endEditing();
    // `expectedOnsets` reads `rig.drums`, so from here on it gives the three new strokes in place
    // of the four old ones.
    rig.drums = slower;
    ASSERT_TRUE(rig.pollUntilPasses(3));
    rig.expectHitsAt(rig.expectedOnsets());
}

TEST(AraAnalysis, TheSessionsTasksRunOnTheHostsAudioOfTheStretchesThatThePlanHolds)
{
    AnalysisRig rig(44100, 6);
    ASSERT_TRUE(rig.pollUntilPasses(1));
    // A second region plays the same audio two seconds after the first ends.
    const double length = rig.track.region->durationInPlaybackSeconds;
    rig.controller->beginEditing();
    rig.controller->createPlaybackRegion(*rig.track.modification, {.sequence = rig.track.sequence,
                                                                   .startInPlaybackSeconds = length + 2.0,
                                                                   .durationInPlaybackSeconds = length,
                                                                   .durationInModificationSeconds = length});
    rig.controller->endEditing();
    // The plan must take in the new region before its ranges are listed.
    ASSERT_TRUE(rig.pollUntilPasses(2));

    auto& tasks = rig.analysis().tasks();
    std::vector<map::finish::FinishWindow> windows;
    ASSERT_TRUE(tasks.listLaneRanges(core::Lane::Snare, windows));
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_LT(windows[0].end, windows[1].start);
    EXPECT_NE(windows[0].key, windows[1].key) << "the second region hears other audio before it";
    std::vector<map::finish::FinishWindow> none;
    EXPECT_TRUE(tasks.listLaneRanges(core::Lane::Kick, none));
    EXPECT_TRUE(none.empty()) << "a lane that is not analysed";

    // The completion writes through a reference to the caller's variable, which must therefore
    // outlive the task. Each call makes a fresh cancel flag and timer, so tasks share no state.
    const auto taskFor = [&](map::finish::FinishWindow window, std::shared_ptr<const map::finish::Fst6>& out) {
        return map::AnalysisTask{.lane = core::Lane::Snare,
                                 .window = window,
                                 .input = rig.instance.processor->standalone().laneAnalysisInput(core::Lane::Snare),
                                 .cancel = std::make_shared<std::atomic<bool>>(false),
                                 .timer = std::make_shared<map::finish::Fwk6>(),
                                 .completion = [&out](auto result) { out = std::move(result); }};
    };
    std::shared_ptr<const map::finish::Fst6> finished;
    auto stale = windows[1];
    // One off is enough: the range stays right and only the key disagrees, so the refusal can come
    // from nothing else.
    ++stale.key;
    EXPECT_FALSE(tasks.runTask(taskFor(stale, finished))) << "its audio is no longer what the task names";

    ASSERT_TRUE(tasks.runTask(taskFor(windows[1], finished)));
    // `runTask` only starts the work; the result arrives while the message loop runs.
    ASSERT_TRUE(test::pumpUntil([&] { return finished != nullptr; }));
    // The refused task is not counted.
    EXPECT_EQ(tasks.tasksStarted(), 1);
    EXPECT_TRUE(finished->valid);
    EXPECT_EQ(finished->window, windows[1]);
    // The second region starts at `length + 2.0` seconds and plays the same audio, so each onset
    // is expected that much later.
    const auto onsets = rig.expectedOnsets(length + 2.0);
    ASSERT_EQ(finished->hits.size(), onsets.size());
    for (std::size_t i = 0; i < onsets.size(); ++i)
        EXPECT_NEAR(finished->hits[i].windowStart(rig.store().trackMap.factor), onsets[i], sessionRate * 0.001) << i;
}

TEST(AraAnalysis, TheCurvePollRunsOneJobForTheTrackAndAgainOnlyWhenItsAudioChanges)
{
    AnalysisRig rig(44100, 6);
    auto& curves = rig.analysis().curves();
    // The check for records is needed because `all_of` is true for an empty range, which would
    // report success before the first job had started.
    const auto allDone = [&] {
        return !curves.isJobRunning() && !curves.records().empty() &&
               std::ranges::all_of(curves.records(), [](const auto& each) { return each.second.done; });
    };
    ASSERT_TRUE(rig.pollUntilPasses(1));
    // A finished pass does not mean finished curves, so polling goes on until the curve job has
    // ended too.
    ASSERT_TRUE(test::pumpUntil([&] {
        rig.instance.binding->poll();
        return allDone();
    }));
    EXPECT_EQ(curves.records().size(), 1u) << "one stretch of one lane";
    const auto started = curves.jobsStarted();
    EXPECT_GE(started, 1);
    EXPECT_FALSE(rig.store().windowBlocks.empty()) << "the job's windows are kept";
    for (int tick = 0; tick < 20; ++tick)
        rig.instance.binding->poll();
    EXPECT_EQ(curves.jobsStarted(), started) << "nothing changed";

    rig.controller->beginEditing();
    // The samples stay the same; the announcement alone has to bring a new job.
    rig.controller->updateAudioSourceContent(*rig.track.source, 0);
    rig.controller->endEditing();
    ASSERT_TRUE(test::pumpUntil([&] {
        rig.instance.binding->poll();
        // The old records may still be marked done just after the edit. Requiring a higher job
        // count keeps them from ending the wait early.
        return curves.jobsStarted() > started && allDone();
    }));
}

TEST(AraAnalysis, ThePassKeepsItsJobsWindowsAndThePeaksWaitForACurveJob)
{
    AnalysisRig rig(44100, 6);
    auto& curves = rig.analysis().curves();
    ASSERT_TRUE(rig.pollUntilPasses(1));
    ASSERT_TRUE(test::pumpUntil([&] {
        rig.instance.binding->poll();
        return !curves.isJobRunning() && !curves.records().empty();
    }));
    std::vector<float> peaks;
    EXPECT_TRUE(rig.instance.binding->readTrackAudio(0, 4410, peaks, false));
    const auto curveJobs = curves.jobsStarted();

    // A pass alone, without the curve poll, fills the window cache again.
    auto& windows = rig.store().windowBlocks;
    windows.clear();
    // Read after `clear`, so that a change made by clearing cannot pass for the one the new blocks
    // must cause.
    const auto generation = windows.generation();
    ASSERT_TRUE(rig.analysis().redetectDocument());
    // Waits without polling the binding, since a poll could start a curve job and that job fills
    // the window cache as well. The unchanged job count below confirms that the pass did it alone.
    ASSERT_TRUE(test::pumpUntil([&] { return rig.analysis().completedPasses() >= 2; }));
    EXPECT_EQ(curves.jobsStarted(), curveJobs);
    ASSERT_EQ(windows.blocks().size(), 1u);
    EXPECT_GT(windows.generation(), generation);
    const auto& block = windows.blocks().front();
    EXPECT_EQ(block.lane, core::Lane::Snare);
    // The single block reaches to the end of the timeline, as the pass covered the whole track.
    EXPECT_EQ(block.range.end, rig.store().trackCoverage.timelineLength);
    EXPECT_GE(block.positions.size(), rig.drums.onsets().size());

    // While a curve job reads the track the peaks are not to be had.
    rig.host.readDelayMs = 20;
    rig.controller->beginEditing();
    rig.controller->updateAudioSourceContent(*rig.track.source, 0);
    rig.controller->endEditing();
    // Calls the curve poll directly, so the job starts at once and can be checked in the next
    // line.
    curves.poll(juce::Time::getMillisecondCounterHiRes());
    ASSERT_TRUE(curves.isJobRunning());
    EXPECT_FALSE(rig.instance.binding->readTrackAudio(0, 4410, peaks, false));
    // The same vector served the successful read above; a refused read must not leave old peaks in
    // it.
    EXPECT_TRUE(peaks.empty());
    // Once the jobs that the change started are done, they are again.
    rig.host.readDelayMs = 0;
    EXPECT_TRUE(test::pumpUntil([&] { return rig.instance.binding->readTrackAudio(0, 4410, peaks, false); }));
}

TEST(AraAnalysis, ADetectionSwitchOfTheCurrentLaneAnalysesTheTrackAgain)
{
    AnalysisRig rig(44100, 6);
    ASSERT_TRUE(rig.pollUntilPasses(1));
    auto& processor = *rig.instance.processor;
    const auto pollWatch = [&] {
        // The watch is polled with the processor's state lock held, and the lock is released
        // before any waiting for the pass.
        const juce::ScopedLock lock(processor.context().stateLock);
        processor.loadout().detectionWatch.pollDetectionChanges();
    };
    // This first poll settles the watch on the present values. Whatever it starts is over before
    // the serial is read, so the step of one below belongs to the switch.
    pollWatch();
    const auto serial = rig.analysis().passSerial();

    // The parameter is that of the current lane, whichever it is, because the test is about a
    // switch there.
    const auto gateSwitch = params::laneParamId(processor.context().currentLane.load(), "gate.on");
    params::setValueNotifying(processor.context().parameters, gateSwitch, 1.0f);
    pollWatch();
    EXPECT_EQ(rig.analysis().passSerial(), serial + 1);
    ASSERT_TRUE(rig.pollUntilPasses(2));
    EXPECT_TRUE(rig.store().trackCoverage.isComplete());
}

TEST(AraAnalysis, SwitchingTheCurrentLaneAnalysesWhatTheTrackStillLacks)
{
    AnalysisRig rig(44100, 6);
    ASSERT_TRUE(rig.pollUntilPasses(1));
    auto& coverage = rig.store().trackCoverage;
    // Only the coverage changes, not the document, so the polls that follow have no reason to
    // start a pass.
    coverage.markStale(core::Lane::Snare, {0, coverage.timelineLength});
    const auto serial = rig.analysis().passSerial();
    for (int tick = 0; tick < 5; ++tick)
        rig.instance.binding->poll();
    EXPECT_EQ(rig.analysis().passSerial(), serial) << "the document did not change";

    // The lane is switched under the state lock, in a block of its own so that the lock is free
    // again when the binding is polled.
    auto& processor = *rig.instance.processor;
    {
        const juce::ScopedLock lock(processor.context().stateLock);
        const int current = processor.context().currentLane.load();
        // Picks whichever of the two lanes is not current, so the call is a real switch for any
        // starting lane.
        processor.loadout().currentLane.setCurrentLane(current == core::Lane::Kick ? core::Lane::Snare
                                                                                   : core::Lane::Kick);
    }
    rig.instance.binding->poll();
    EXPECT_EQ(rig.analysis().passSerial(), serial + 1);
    ASSERT_TRUE(rig.pollUntilPasses(2));
    EXPECT_TRUE(coverage.isComplete());
}

TEST(AraAnalysis, ALaneSwitchWhileThePassRunsLeavesTheNewLaneAnalysedWithItsHits)
{
    // As a user who picks the mode and then loads a set into another lane before the first pass has answered.
    AnalysisRig rig(44100, 8, true, 96000);
    rig.host.readDelayMs = 5;
    rig.instance.binding->poll();
    // Makes sure that the switch below really falls into a running pass; otherwise the test would
    // prove nothing.
    ASSERT_GT(rig.analysis().outstandingJobs(), 0);

    auto& processor = *rig.instance.processor;
    const int from = processor.context().currentLane.load();
    const int to = from == core::Lane::Kick ? core::Lane::Snare : core::Lane::Kick;
    {
        const juce::ScopedLock lock(processor.context().stateLock);
        processor.loadout().currentLane.setCurrentLane(to);
    }
    // Waits for complete coverage and not for a number of passes, since the switch decides how
    // many it takes.
    ASSERT_TRUE(test::pumpUntil([&] {
        rig.instance.binding->poll();
        return rig.analysis().outstandingJobs() == 0 && rig.store().trackCoverage.isComplete();
    }));
    EXPECT_EQ(rig.store().trackMap.hitsIn(to).size(), rig.drums.onsets().size());
}

TEST(AraAnalysis, WithoutSampleAccessTheCurvePollStartsNothing)
{
    AnalysisRig rig(44100, 4, false);
    ASSERT_TRUE(rig.pollUntilPasses(1));
    // The failed pass is over, so these polls give the curves their chance to start a job on the
    // unreadable source.
    for (int tick = 0; tick < 10; ++tick)
        rig.instance.binding->poll();
    EXPECT_EQ(rig.analysis().curves().jobsStarted(), 0);
    EXPECT_TRUE(rig.analysis().curves().records().empty());
}

TEST(AraAnalysis, AnInstanceDestroyedWhileItsJobRunsNeverHearsOfIt)
{
    auto rig = std::make_unique<AnalysisRig>(44100, 40);
    rig->host.readDelayMs = 20;
    rig->instance.binding->poll();
    ASSERT_GT(rig->analysis().outstandingJobs(), 0);
    // Outstanding jobs may still be queued. Waiting for a read ensures that one is in the middle
    // of its work when the instance goes.
    ASSERT_TRUE(test::pumpUntil([&] { return rig->host.reads.load() > 0; }));
    // The processor goes first, while the host and the document still exist, and the rest of the
    // rig follows.
    rig->instance.processor.reset();
    rig.reset();
    // Delivers messages that the job may have posted, so that one aimed at the destroyed instance
    // would show up within this test.
    test::pumpPending();
}

} // namespace
} // namespace bt6::ara
