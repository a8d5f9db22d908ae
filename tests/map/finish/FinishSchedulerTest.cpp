/*
 * Runs the scheduler that replaces roughly captured hits by fully analysed ones, along with the
 * result cache and the stage timer it can be used with. The fixture stands in for the host: it
 * plans windows, hands out audio from a rendered track and collects queued jobs or delegated
 * tasks, which a test then runs in the order it wants. Finished results end up in the shared hit
 * map and serial ring, while ranges that could not be finished stay pending. Time comes from a
 * manual clock, so idle periods and progress are exact.
 */
#include "map/finish/FinishScheduler.h"
#include "drums/Track.h"
#include "map/analysis/AnalyzeLane.h"
#include "map/finish/ThroughputRegistry.h"
#include "map/finish/WindowFinishing.h"
#include "map/hits/Maps.h"
#include "support/ManualClock.h"
#include "support/TrackerRuns.h"

#include <gtest/gtest.h>

#include <deque>

namespace bt6::map {
namespace {

using namespace finish;

constexpr int snare = core::Lane::Snare;
constexpr FinishScheduler::Detection everyHit{0.1f, 42.0f, 0.5f};
// Differs from everyHit in the first number alone, which is high enough to lose some of the
// crescendo's six hits. A hit count of six therefore shows which settings won.
constexpr FinishScheduler::Detection loudHits{0.55f, 42.0f, 0.5f};

/// A session with an analysed snare track whose audio can be pulled, and whose threads the test runs by hand.
struct Finishing : testing::Test, FinishHost {
    Finishing()
    {
        coverage.markQueued(snare, wholeTimeline);
        coverage.markAnalysed(snare, wholeTimeline, 1);
        // The callbacks read the fixture's members when they are called, so a test can change
        // windows or pullStatus between two jobs. The comma expression fills the output and then
        // reports success.
        record->planner = [this](Range, std::vector<FinishWindow>& out, auto) { return out = windows, true; };
        record->pull = [this](std::int64_t start, std::int64_t count, std::vector<float>& frames, auto) {
            // The mix is mono, and each sample is written twice to make stereo frames. The
            // requested range must lie within the mix, as subspan does not check it.
            for (const float sample : std::span(track.mix).subspan(start, count))
                frames.insert(frames.end(), 2, sample);
            // The status is returned after the frames are filled in, so a failed pull still leaves
            // audio in the buffer that must not be used.
            return pullStatus;
        };
        scheduler->provider = [this](int) { return record; };
    }

    Conditions finishConditions() const override { return conditions; }
    std::optional<dsp::OnsetTrackerSettings> laneTrackerSettings(int) const override
    {
        return test::fullTracker(44100.0, 1.0f);
    }
    void hitsFinished() override {}
    void rebuildAfterFinish() override { ++rebuilds; }

    void useThreads()
    {
        // Both runners feed one queue, so a test sees the steps of a job in the order they were
        // posted. Tests that skip this call find the results in place as soon as startFinishJob
        // returns.
        runners.analysisRunner = runners.jobHook = [this](fn::Fn<void()> job) { jobs.push_back(std::move(job)); };
    }

    void runJobs()
    {
        // A job may post further jobs while it runs. It is removed after its call, and appending
        // to a deque leaves the reference to its front valid.
        for (; !jobs.empty(); jobs.pop_front())
            jobs.front()();
    }

    void delegate()
    {
        record->kind = finish::SourceKind::HostAudio;
        record->preparedInput.detect = test::fullTracker(44100.0, 1.0f);
        record->delegatedPlanner = [this](std::vector<FinishWindow>& out) { return out = windows, true; };
        // Returning true accepts the task. It then waits here until the test calls its completion.
        record->taskSink = [this](AnalysisTask task) { return tasks.push_back(std::move(task)), true; };
    }

    void complete(const AnalysisTask& task, std::size_t ringCapacity = 100)
    {
        BufferPcmSource source(track.mix);
        // A small capacity makes the analysis overwrite its earlier windows, so the result has
        // hits whose windows are gone.
        core::SerialRing own(ringCapacity);
        const auto results = analyzeLaneSource(source, task.lane, task.input, &own);
        task.completion(std::make_shared<const Fst6>(resultFromLane(results, &own, task.lane, task.window)));
    }

    const FinishScheduler::Counters& counters() const { return scheduler->counters(snare); }

    drums::Track track = drums::renderTrack(drums::crescendo({.force = 1.0f}, 6, 0.5, 0.7f), 44100.0, 4.0);
    // The later window comes first, and the two touch at 70000. Four seconds at 44100 Hz give
    // 176400 frames, which is where the audio ends.
    std::vector<FinishWindow> windows{{70000, 176400, 2}, {0, 70000, 1}};
    PullStatus pullStatus = PullStatus::Delivered;
    std::shared_ptr<Fsa6> record = std::make_shared<Fsa6>();
    std::deque<fn::Fn<void()>> jobs;
    std::vector<AnalysisTask> tasks;

    Conditions conditions{.refinementEnabled = true};
    int rebuilds = 0;
    std::vector<std::string> lines;
    TraceSink sink = [this](const std::string& line) { lines.push_back(line); };
    // Hits as capture leaves them: measured, without their onsets.
    HitMap map = snareMap({{.position = 500, .strength = 0.5f}, {.position = 170000, .strength = 0.5f}});
    CoverageTable coverage;
    FeatureTrackSet features;
    core::SerialRing ring;
    WindowBlocks blocks;
    HitRefiner refiner{map, ring, blocks};
    JobRunners runners;
    test::ManualClock clock;
    // Declared last because it is built from the members above, which must exist before it and
    // outlive it.
    std::optional<FinishScheduler> scheduler{
        std::in_place, *this, FinishScheduler::Track{map, coverage, features, ring, refiner}, runners, sink, clock};
};

TEST_F(Finishing, ReplacesBareHitsInThePendingRangeByCompleteOnes)
{
    scheduler->startFinishJob(snare, {0, 100000}, everyHit, true);

    const auto hits = map.hitsIn(snare);
    // Four hits found in the pending range plus the old one at 170000, which lies outside it. The
    // bare hit at 500 has been replaced.
    ASSERT_EQ(hits.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(hits[i].windowStart(1), track.onsets()[i], 44);
        EXPECT_TRUE(ring.holdsWindowOf(hits[i]));
    }
    EXPECT_EQ(hits[4].position, 170000);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(lines, std::vector<std::string>{"D 0x0323 1 1 4 1 0 0"}) << "one window, as the two touch";

    EXPECT_TRUE(scheduler->kickFinishJobs()) << "the last hit still has no onset";
    EXPECT_EQ(map.findHitAt(snare, 170000), nullptr);
    EXPECT_FALSE(scheduler->kickFinishJobs());
}

TEST_F(Finishing, KeepsAlignmentsAndAnswersEarlierSettingsFromTheCache)
{
    scheduler->startFinishJob(snare, wholeTimeline, everyHit, false);
    map.lanes[snare].hits.back().cachedLayer = 5;
    const Hit loudest = map.lanes[snare].hits.back();

    scheduler->startFinishJob(snare, wholeTimeline, loudHits, false);
    EXPECT_LT(map.hitCount(), 6u);
    // From here on any attempt to read audio fails, so the six hits that follow can only come from
    // the cache.
    pullStatus = PullStatus::Failed;
    scheduler->startFinishJob(snare, wholeTimeline, everyHit, false);
    EXPECT_EQ(map.hitCount(), 6u);
    EXPECT_EQ(counters().cachedWindows, 1);
    EXPECT_EQ(map.lanes[snare].hits.back().cachedLayer, 5);
    EXPECT_EQ(map.lanes[snare].hits.back().captureSerial, loudest.captureSerial);

    // After this idle time the cache is given up, and the next job needs the audio that can no
    // longer be pulled. A failed job must leave the map untouched and its range pending.
    clock.advanceMs(30001);
    scheduler->dropCacheIfIdle();
    const auto before = map;
    scheduler->startFinishJob(snare, {0, 1000}, everyHit, false);
    EXPECT_EQ(counters().invalidResults, 1);
    EXPECT_TRUE(map == before);
    EXPECT_TRUE(scheduler->pendingFinishRanges(snare).covers({0, 1000}));
}

TEST_F(Finishing, DistrustsAWindowThatStartsInsideASound)
{
    windows = {{track.onsets()[0] + 1000, 176400}};
    map = snareMap({{.position = 20000, .strength = 0.5f}});
    scheduler->startFinishJob(snare, wholeTimeline, everyHit, false);
    // The first onset lies before the window, and the second is not taken over either. That leaves
    // the existing hit at 20000 and the four onsets from index 2 on.
    ASSERT_EQ(map.hitCount(), 5u);
    EXPECT_EQ(map.hitsIn(snare)[0].position, 20000);
    EXPECT_NEAR(map.hitsIn(snare)[1].windowStart(1), track.onsets()[2], 44);
}

TEST_F(Finishing, OnlyNotesTheRangeWhileTheTrackPlaysOrIsNotInUse)
{
    conditions.hostPlaying = true;
    scheduler->startFinishJob(snare, {0, 10}, everyHit, true);
    // Assigning the whole struct also resets hostPlaying, so this start is held back by trackInUse
    // alone.
    conditions = {.refinementEnabled = true, .trackInUse = false};
    scheduler->startFinishJob(snare, {10, 20}, everyHit, true);
    EXPECT_EQ(counters().jobsStarted, 0);
    EXPECT_EQ(scheduler->pendingFinishRanges(snare), (RangeSet{{0, 20}}));
}

TEST_F(Finishing, IgnoresTheResultsOfAReplacedJobAndOutlivesItsSession)
{
    useThreads();
    scheduler->startFinishJob(snare, wholeTimeline, loudHits, false);
    jobs.front()();
    jobs.pop_front();
    // The empty range adds nothing of its own. The replacing job takes over the range of the one
    // it replaces, which is why all six hits appear below.
    scheduler->startFinishJob(snare, {}, everyHit, false);
    runJobs();
    EXPECT_EQ(counters().staleResults, 1);
    EXPECT_EQ(map.hitCount(), 6u);
    EXPECT_EQ(scheduler->jobOf(snare), nullptr);

    scheduler->startFinishJob(snare, wholeTimeline, loudHits, false);
    // This job is not popped, so runJobs calls it again along with whatever it queued, now without
    // a scheduler. The map has to keep its six hits.
    jobs.front()();
    scheduler.reset();
    runJobs();
    EXPECT_EQ(map.hitCount(), 6u);
}

TEST_F(Finishing, HandsOutTasksOnceTheEditorLetsGo)
{
    delegate();
    scheduler->startFinishJob(snare, {0, 176400}, everyHit, true);
    scheduler->setEditorHold(true);
    // Holding cancels tasks already handed out through their shared flag. Starting a job during
    // the hold hands out nothing until it is released.
    EXPECT_TRUE(*tasks.at(0).cancel);
    tasks.clear();
    scheduler->startFinishJob(snare, {0, 176400}, everyHit, true);
    EXPECT_TRUE(tasks.empty());

    scheduler->setEditorHold(false);
    // Delegated windows are handed out one task each, even though they touch.
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_FALSE(scheduler->analysisProgressDue());
    clock.advanceMs(1000);
    EXPECT_TRUE(scheduler->analysisProgressDue());

    complete(tasks[0], 1);
    EXPECT_NE(scheduler->jobOf(snare), nullptr);
    clock.advanceMs(250);
    // A null result ends the job but finishes nothing, so this task's window, 0 to 70000, stays
    // pending. The 1250 in the trace is the 1000 and 250 ms the clock advanced since the hand-out.
    tasks[1].completion(nullptr);
    EXPECT_EQ(lines.back(), "D 0x0326 1 1 2 0 0 1250 250");
    EXPECT_FALSE(scheduler->analysisProgressDue());
    EXPECT_EQ(scheduler->pendingFinishRanges(snare), (RangeSet{{0, 70000}}));

    // The task's ring held the last window only.
    const auto hits = map.hitsIn(snare, {70000, 176400});
    ASSERT_EQ(hits.size(), 3u);
    // A hit whose window was lost is kept and marked as waiting for it.
    EXPECT_TRUE(hits[1].has(Hit::WindowAwaited));
    EXPECT_TRUE(ring.holdsWindowOf(hits[2]));
}

TEST(AnalysisCache, EvictsTheLeastRecentlyUsedAndRefusesLateResults)
{
    Fkp6 cache(3500);
    const auto owner = cache.registerOwner();
    const auto key = [&](int lane) { return Fkp6::Key{owner, lane, 1}; };
    const auto resultOf = [](std::size_t bytes) {
        return std::make_shared<const Fst6>(Fst6{.windows = std::vector<float>(bytes / 4)});
    };
    for (const int lane : {0, 1, 2})
        cache.insert(key(lane), 0, resultOf(1000));
    // The lookup makes lane 0 the most recently used. Adding lane 3 would bring the total to 4000
    // of 3500 bytes, so lane 1 goes instead.
    EXPECT_TRUE(cache.lookup(key(0)));
    cache.insert(key(3), 0, resultOf(1000));
    // Larger than the whole cache, this result is refused without pushing out the others.
    cache.insert(key(4), 0, resultOf(4000));
    for (const int lane : {0, 1, 2, 3, 4})
        EXPECT_EQ(cache.lookup(key(lane)) != nullptr, lane != 1 && lane != 4) << lane;
    EXPECT_FALSE(cache.lookup({cache.registerOwner(), 0, 1}));

    cache.invalidateOwner(owner);
    // After the invalidation a result still carrying the earlier 0 comes too late. The next one
    // passes 1 but has 0 in its key and is refused as well.
    cache.insert(key(0), 0, resultOf(1000));
    cache.insert({owner, 0, 0}, 1, resultOf(1000));
    EXPECT_EQ(cache.bytesOf(owner), 0u);
}

TEST(StageTimer, LeavesItsSpeedForTheNextJob)
{
    test::ManualClock clock;
    Fwk6 timer(clock), next(clock);
    const auto work = [&](Stage stage, double ms, std::int64_t samples) {
        // Time that passes before begin must not count towards the stage.
        clock.advanceMs(5000);
        timer.begin(stage);
        clock.advanceMs(ms);
        timer.mark(stage, samples);
    };
    work(Stage::Read, 40, 1000);
    work(Stage::Analyse, 1500, 1000);
    work(Stage::Analyse, 500, 3000);

    ThroughputRegistry registry;
    timer[Stage::Analyse].total = next[Stage::Analyse].total = next[Stage::Read].total = 10000;
    registry.publish(1, 48000, timer);
    // 6000 of 10000 samples are left. The first stretch is ignored, and 3000 samples in 500 ms
    // make 6000 a second, hence one second.
    EXPECT_NEAR(registry.secondsLeft(1, Stage::Analyse, 48000, timer).value(), 1.0, 1e-6)
        << "starting up does not count";
    // A new job gets the published average over both stretches: 4000 samples in 2000 ms are 2000 a
    // second, so 10000 samples take five seconds.
    EXPECT_NEAR(registry.secondsLeft(1, Stage::Analyse, 48000, next).value(), 5.0, 1e-6);
    // The single 40 ms read leaves no speed behind, so there is no estimate.
    EXPECT_FALSE(registry.secondsLeft(1, Stage::Read, 48000, next));
}

} // namespace
} // namespace bt6::map
