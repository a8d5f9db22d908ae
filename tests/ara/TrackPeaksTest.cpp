/*
 * Checks what an instance bound to an ARA document reads back through readTrackAudio: one value
 * per session sample, taken from whichever track region plays there. Each test fills a Session
 * with synthetic tracks, binds it once and reads a stretch given as start and length in session
 * samples. Samples without a region come back as NaN, and a stretch with nothing readable makes
 * the call return false.
 */
#include "ara/instance/InstanceBinding.h"
#include "processor/ara/BoundInstance.h"

#include "processor/Brontal6AudioProcessor.h"
#include "support/ara/TestHost.h"

#include <gmock/gmock.h>

namespace bt6::ara {
namespace {

using test::TestHost;

/// A document whose one instance covers every track, as an editor renderer of all of them.
struct Session {
    // Declared first because the controller is built on it. Destruction runs the other way: the
    // instance goes before the controller, and the controller before the host.
    TestHost host;
    std::unique_ptr<AraDocumentController6> controller = std::make_unique<AraDocumentController6>(host);
    std::vector<test::TestTrack> tracks;
    BoundInstance instance;

    void add(const std::string& name, juce::AudioBuffer<float> audio, double rate, double startSeconds)
    {
        tracks.push_back(test::addTrack(*controller, host,
                                        {.name = name,
                                         .order = static_cast<std::int32_t>(tracks.size()),
                                         .sourceId = "src-" + name,
                                         .modificationId = "mod-" + name,
                                         .sampleRate = rate,
                                         .startSeconds = startSeconds},
                                        std::move(audio)));
    }

    // Call it after the last add(): the renderer gets only the sequences that exist at this
    // moment.
    InstanceBinding& bind()
    {
        instance = makeBoundInstance({});
        auto& renderer = controller->createEditorRenderer();
        for (auto& track : tracks)
            renderer.addRegionSequence(*track.sequence);
        // Unpolled, it starts no analysis that would hold the sources.
        instance.binding->bindToDocumentController(*controller, {.editorRenderer = &renderer});
        return *instance.binding;
    }
};

// Sample i of the first channel is step * i, so a value tells which source frame it came from.
// Further channels are scaled by `secondChannelScale`.
juce::AudioBuffer<float> ramp(int channels, int frames, float step, float secondChannelScale = 1.0f)
{
    juce::AudioBuffer<float> audio(channels, frames);
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < frames; ++i)
            audio.setSample(channel, i, (channel == 0 ? 1.0f : secondChannelScale) * step * static_cast<float>(i));
    return audio;
}

TEST(TrackPeaks, GiveTheLargestMagnitudeOrTheMeanOfTheChannelsWhereTheRegionPlays)
{
    Session session;
    // A second into the session, the left channel rises and the right falls at half its pace.
    session.add("Snare", ramp(2, 4410, 1e-4f, -0.5f), 44100, 1.0);
    auto& binding = session.bind();

    std::vector<float> peaks, mix;
    // The region starts at 1.0 s, sample 44100, so index 100 of a read from 44000 is its first
    // frame.
    ASSERT_TRUE(binding.readTrackAudio(44000, 200, peaks, false));
    ASSERT_TRUE(binding.readTrackAudio(44000, 200, mix, true));
    ASSERT_EQ(peaks.size(), 200u);
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(std::isnan(peaks[i]) && std::isnan(mix[i])) << i;
    for (int i = 100; i < 200; ++i) {
        const float left = 1e-4f * static_cast<float>(i - 100);
        EXPECT_FLOAT_EQ(peaks[i], left) << i;
        // The mean keeps the signs: (left - 0.5 * left) / 2 = 0.25 * left, while the peak takes
        // the larger magnitude, left.
        EXPECT_FLOAT_EQ(mix[i], 0.25f * left) << i;
    }
}

TEST(TrackPeaks, ASourceAtAnotherRateIsInterpolatedOntoTheSessionsTimeline)
{
    Session session;
    session.add("Kick", ramp(1, 48000, 1.0f / 48000), 48000, 0.0);
    auto& binding = session.bind();

    std::vector<float> peaks;
    ASSERT_TRUE(binding.readTrackAudio(1000, 512, peaks, true));
    const double ratio = 48000.0 / 44100.0;
    // Session sample 1000 falls on source frame 1088.44, worth about 0.022676. Taking the nearest
    // frame instead would miss by about 9e-6, more than the tolerance.
    for (int i = 0; i < 512; ++i)
        EXPECT_NEAR(peaks[i], (1000 + i) * ratio / 48000, 1e-6) << i;
}

TEST(TrackPeaks, WhereRegionsOverlapTheOneCollectedLaterIsRead)
{
    Session session;
    session.add("Kick", test::monoBuffer(std::vector<float>(4410, 0.25f)), 44100, 0.0);
    // 0.05 s is sample 2205, so this region covers 2205 to 6614 and overlaps the first up to 4409.
    session.add("Snare", test::monoBuffer(std::vector<float>(4410, -0.5f)), 44100, 0.05);
    auto& binding = session.bind();

    std::vector<float> peaks;
    // The stretch runs past both regions, yet the read succeeds because part of it is covered.
    ASSERT_TRUE(binding.readTrackAudio(0, 8820, peaks, false));
    EXPECT_FLOAT_EQ(peaks[2204], 0.25f);
    EXPECT_FLOAT_EQ(peaks[2205], 0.5f);
    EXPECT_FLOAT_EQ(peaks[6614], 0.5f);
    EXPECT_TRUE(std::isnan(peaks[6615]));
}

TEST(TrackPeaks, GiveNothingOutsideTheRegionsOrWhileTheAnalysisReadsTheSource)
{
    Session session;
    session.add("Kick", test::monoBuffer(std::vector<float>(4410, 0.25f)), 44100, 0.0);
    auto& binding = session.bind();

    // Filled beforehand, to show that a failed read empties the vector.
    std::vector<float> peaks{1.0f};
    EXPECT_FALSE(binding.readTrackAudio(10000, 100, peaks, false));
    EXPECT_TRUE(peaks.empty());
    EXPECT_FALSE(binding.readTrackAudio(-1, 100, peaks, false));
    EXPECT_FALSE(binding.readTrackAudio(0, 0, peaks, false));

    // While a source is excluded its region reads as nothing; exchanging in `noObject` lifts that.
    session.controller->exchangeExcludedSource(session.tracks[0].source->id);
    EXPECT_FALSE(binding.readTrackAudio(0, 100, peaks, false));
    session.controller->exchangeExcludedSource(noObject);
    EXPECT_TRUE(binding.readTrackAudio(0, 100, peaks, false));

    // A source whose samples the host no longer lets us read leaves its stretch unknown.
    session.controller->enableAudioSourceSamplesAccess(*session.tracks[0].source, false);
    EXPECT_FALSE(binding.readTrackAudio(0, 100, peaks, false));
}

} // namespace
} // namespace bt6::ara
