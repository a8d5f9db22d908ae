/*
 * Runs ReaderJob on a synthesised snare track served by a test host and checks the status, hits
 * and notifications it returns. JobRig renders the strokes, gives the mix to the host as an audio
 * source and builds a request covering the whole source. A test may alter that request, then calls
 * prepare and, after it, run. The time of the last render read is shared state outside the rig,
 * which is how a test makes the job see recent playback.
 */
#include "ara/analysis/ReaderJob.h"
#include "ara/read/HostReaders.h"
#include "drums/Track.h"
#include "support/TrackerRuns.h"
#include "support/ara/TestHost.h"

#include <gmock/gmock.h>

namespace bt6::ara {
namespace {

constexpr double hourMs = 3'600'000.0;

/// A host track of eight snare strokes, at its own rate.
struct JobRig {
    test::TestHost host;
    AraDocumentController6 controller{host};
    test::TestTrack track;
    double rate;
    drums::Track drums;

    explicit JobRig(double sourceRate = 44100)
        : rate(sourceRate), drums(drums::renderTrack(drums::crescendo({.force = 1.0f}, 8, 0.5, 0.7f), sourceRate))
    {
        juce::AudioBuffer<float> audio(1, static_cast<int>(drums.mix.size()));
        audio.copyFrom(0, 0, drums.mix.data(), audio.getNumSamples());
        track = test::addTrack(controller, host, {.name = "Snare", .sampleRate = sourceRate}, std::move(audio));
    }

    // The source range counts source samples and the timeline range session samples: 96000 source
    // samples at 48000 end at 88200 in a 44100 session. The detector is likewise set up for the
    // session rate.
    ReaderJob::Request request(double sessionRate = 44100) const
    {
        ReaderJob::Request made;
        made.entry = {.sourceIndex = 0,
                      .sourceStart = 0,
                      .sourceEnd = track.source->sampleCount,
                      .timelineEnd = std::llround(track.source->sampleCount * sessionRate / rate),
                      .leadFromStart = 1};
        made.sessionRate = sessionRate;
        made.input.detect = test::fullTracker(sessionRate, 0.1f);
        made.input.alignToStart = true;
        made.entry.lane = core::Lane::Snare;
        return made;
    }
};

TEST(ReaderJob, RefusesWhatItCannotRunBeforeTouchingTheHost)
{
    JobRig rig;
    ReaderJob unprepared;
    EXPECT_FALSE(unprepared.prepare(nullptr, rig.request()));
    // Running after a refused prepare is allowed and reports its own status.
    EXPECT_EQ(unprepared.run(nullptr).status, JobStatus::NotPrepared);

    auto kit = rig.request();
    kit.inputMode = InputModeCode::Kit;
    ReaderJob kitJob;
    // Kit input and the negative start pass prepare and are refused in run; the read count below
    // shows that the host was not asked for audio.
    ASSERT_TRUE(kitJob.prepare(rig.track.source, kit));
    EXPECT_EQ(kitJob.run(nullptr).status, JobStatus::KitWithoutCurveSizing);

    auto negative = rig.request();
    negative.entry.sourceStart = -10;
    ReaderJob badRange;
    ASSERT_TRUE(badRange.prepare(rig.track.source, negative));
    EXPECT_EQ(badRange.run(nullptr).status, JobStatus::BadRange);
    EXPECT_EQ(rig.host.reads.load(), 0);

    const std::atomic<bool> cancelled{true};
    ReaderJob stopped;
    ASSERT_TRUE(stopped.prepare(rig.track.source, rig.request()));
    const auto result = stopped.run(&cancelled);
    EXPECT_EQ(result.status, JobStatus::Stopped);
    // Tells a stop through the cancel flag from one that yields to playback, as both report
    // Stopped.
    EXPECT_FALSE(result.gaveWayToPlayback);
}

TEST(ReaderJob, FindsTheClicksAtTheSessionRateThroughTheRateAdapterOrDirectly)
{
    for (const double sourceRate : {44100.0, 48000.0}) {
        SCOPED_TRACE(sourceRate);
        JobRig rig(sourceRate);
        ReaderJob job;
        ASSERT_TRUE(job.prepare(rig.track.source, rig.request()));
        const auto result = job.run(nullptr);
        ASSERT_EQ(result.status, JobStatus::Completed);
        EXPECT_TRUE(result.completed);
        const auto onsets = rig.drums.onsets();
        // Must be an ASSERT, because the loop below indexes the hits by onset number.
        ASSERT_EQ(result.lane.hits.size(), onsets.size());
        const int factor = test::fullTracker(44100, 0.1f).decimationFactor();
        // Onsets are in source samples and are scaled to the session rate, so 24000 at 48000
        // becomes 22050. The tolerance of 44.1 samples is one millisecond at 44100.
        for (std::size_t i = 0; i < onsets.size(); ++i)
            EXPECT_NEAR(result.lane.hits[i].windowStart(factor), onsets[i] * 44100.0 / sourceRate, 44.1) << i;
        EXPECT_NE(result.windowRing, nullptr);
    }
}

TEST(ReaderJob, GivesWayToPlaybackThatReadHostAudioJustBefore)
{
    JobRig rig;
    auto request = rig.request();
    // Left false throughout, so the stop below cannot come from cancelling.
    request.cancel = std::make_shared<std::atomic<bool>>(false);
    std::vector<bool> told;
    request.onReading = [&](bool reading) { told.push_back(reading); };
    ReaderJob job;
    ASSERT_TRUE(job.prepare(rig.track.source, request));
    // Stamped ahead of now, so that the read still comes just before the job's gate however long a busy machine keeps
    // the job from it.
    lastRenderReadMs().store(juce::Time::getMillisecondCounterHiRes() + hourMs);
    const auto result = job.run(nullptr);
    EXPECT_EQ(result.status, JobStatus::Stopped);
    EXPECT_TRUE(result.gaveWayToPlayback);
    // The job yields before it starts reading, so the callback is not called; what it records
    // later comes from the second job alone.
    EXPECT_TRUE(told.empty());

    // Long after the last read the job runs, and its last word is that it has stopped reading.
    lastRenderReadMs().store(juce::Time::getMillisecondCounterHiRes() - 10'000);
    ReaderJob later;
    ASSERT_TRUE(later.prepare(rig.track.source, request));
    EXPECT_EQ(later.run(nullptr).status, JobStatus::Completed);
    // Guards front and back, which are undefined on an empty vector.
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(told.front());
    EXPECT_FALSE(told.back());
}

TEST(ReaderJob, AFailedHostReadIsReportedAsSuch)
{
    JobRig rig;
    rig.controller.beginEditing();
    // Access is withdrawn before prepare, which still succeeds; the failure appears in run, with
    // no partial hits.
    rig.controller.enableAudioSourceSamplesAccess(*rig.track.source, false);
    rig.controller.endEditing();
    ReaderJob job;
    ASSERT_TRUE(job.prepare(rig.track.source, rig.request()));
    const auto result = job.run(nullptr);
    EXPECT_EQ(result.status, JobStatus::HostReadFailed);
    EXPECT_FALSE(result.completed);
    EXPECT_TRUE(result.lane.hits.empty());
}

} // namespace
} // namespace bt6::ara
