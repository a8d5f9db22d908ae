/*
 * Pins down the arithmetic that turns an edit state and a view of interleaved audio into samples.
 * The state selects a half-open region of frames and the treatment for it: reversal, channel mode,
 * DC removal, gain or normalising, and fades. renderTrimmed returns the region alone, while
 * renderFull returns the whole audio with the region treated in place. The inputs are small ramps
 * or hand-written values, so the expected numbers can be worked out by hand, and the usual rate of
 * 1000 makes one frame last one millisecond.
 */
#include "ui/qubedit/sample/SampleEditRendering.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

using namespace bt6::ui::qubedit;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

/// Frame f of channel c holds c * 100 + f + 1.
std::vector<float> ramp(std::int64_t frames, int channels)
{
    // Frames are interleaved, and the value tells where a sample came from: 103 is frame 2 of
    // channel 1. That holds below 100 frames; beyond that the channels' values overlap.
    std::vector<float> out;
    for (std::int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            out.push_back(static_cast<float>(c * 100 + f + 1));
    return out;
}

// The view only points into the vector, which must outlive it and must not be resized meanwhile.
AudioView viewOf(const std::vector<float>& samples, int channels, int rate = 1000)
{
    return {samples.data(), static_cast<std::int64_t>(samples.size()) / channels, channels, rate};
}

// Stores the bounds unchecked, so tests can build empty, reversed or overlong regions on purpose.
SampleEditState region(std::int64_t start, std::int64_t end)
{
    SampleEditState state;
    state.start = start;
    state.end = end;
    return state;
}

} // namespace

TEST(SampleEditRendering, AnUneditedStateCopiesTheRegionExactly)
{
    const std::vector<float> audio = ramp(10, 2);
    const AudioView view = viewOf(audio, 2);
    // The end is exclusive: frames 2, 3 and 4 come out, both channels of a frame side by side.
    EXPECT_THAT(renderTrimmed(region(2, 5), view), ElementsAre(3, 103, 4, 104, 5, 105));
    EXPECT_EQ(renderFull(region(0, 10), view), audio);
    EXPECT_TRUE(renderTrimmed(region(5, 5), view).empty());
    // A region reaching past the audio (end 11 of 10 frames) yields nothing instead of being
    // shortened. Callers have to normalise the state first.
    EXPECT_TRUE(renderFull(region(4, 11), view).empty());
    EXPECT_TRUE(renderTrimmed(region(0, 1), AudioView{}).empty());
}

TEST(SampleEditRendering, ReverseMirrorsOnlyTheRegionInPlace)
{
    const std::vector<float> audio = ramp(6, 1);
    SampleEditState state = region(1, 4);
    state.reverse = 1;
    EXPECT_THAT(renderFull(state, viewOf(audio, 1)), ElementsAre(1, 4, 3, 2, 5, 6));
    state = region(2, 3);
    state.reverse = 1;
    EXPECT_THAT(renderTrimmed(state, viewOf(audio, 1)), ElementsAre(3)) << "one frame stays where it is";
}

TEST(SampleEditRendering, ChannelModesSwapTheFirstPairOrWriteTheMeanEverywhere)
{
    struct Case {
        int channels;
        ChannelMode mode;
        std::vector<float> frameZero;
    };
    // Frame 0 of four channels is 1, 101, 201, 301. Swapping exchanges the first two and leaves
    // the rest, and the mean is 604 / 4 = 151. A single channel has no partner to swap with and
    // stays as it is.
    const Case cases[] = {
        {1, ChannelMode::Swapped, {1}},
        {1, ChannelMode::Mono, {1}},
        {2, ChannelMode::Swapped, {101, 1}},
        {4, ChannelMode::Swapped, {101, 1, 201, 301}},
        {4, ChannelMode::Mono, {151, 151, 151, 151}},
    };
    for (const Case& test : cases) {
        const std::vector<float> audio = ramp(3, test.channels);
        SampleEditState state = region(0, 1);
        state.channelMode = static_cast<std::uint8_t>(test.mode);
        EXPECT_THAT(renderTrimmed(state, viewOf(audio, test.channels)), ElementsAreArray(test.frameZero))
            << test.channels << " channels, mode " << static_cast<int>(test.mode);
    }
}

TEST(SampleEditRendering, DcRemovalCorrectsTheFirstEightChannelsOverTheRegion)
{
    const std::vector<float> audio = ramp(4, 10);
    SampleEditState state = region(1, 3);
    state.removeDc = 1;
    const AudioView view = viewOf(audio, 10);
    const DcOffsets offsets = dcOffsets(state, view);
    // Only the region counts: channel 0 holds 2 and 3 in frames 1 and 2, a mean of 2.5, so frame 1
    // becomes 2 - 2.5 = -0.5.
    EXPECT_DOUBLE_EQ(offsets[0], 2.5);
    EXPECT_DOUBLE_EQ(offsets[7], 702.5);
    EXPECT_FLOAT_EQ(processedSample(state, view, offsets, 1, 0), -0.5f);
    EXPECT_FLOAT_EQ(processedSample(state, view, offsets, 1, 7), -0.5f);
    EXPECT_FLOAT_EQ(processedSample(state, view, offsets, 1, 8), 802.0f) << "the ninth is never corrected";
    EXPECT_FLOAT_EQ(processedSample(state, view, offsets, 1, 9), 902.0f);
    EXPECT_FLOAT_EQ(processedSample(state, view, offsets, 4, 0), 0.0f) << "outside the audio";
    state.removeDc = 0;
    EXPECT_EQ(dcOffsets(state, view), DcOffsets{});
}

TEST(SampleEditRendering, NormalisingReplacesTheGainAndSilenceKeepsIt)
{
    std::vector<float> audio = {0.1f, -0.5f, 0.25f, 0.0f};
    SampleEditState state = region(0, 4);
    state.gainDb = 12.0;
    state.normalize = 1;
    // The peak of 0.5 is raised to -0.3 dB, a factor of 0.966, so the gain is 0.966 / 0.5 = 1.93.
    // The 12 dB set by hand play no part.
    EXPECT_NEAR(gainFactor(state, viewOf(audio, 1)), std::pow(10.0, -0.3 / 20.0) / 0.5, 1e-9);
    EXPECT_NEAR(gainFactor(state, viewOf(audio, 1)), 1.93, 0.005);
    const std::vector<float> rendered = renderTrimmed(state, viewOf(audio, 1));
    EXPECT_NEAR(20.0 * std::log10(std::fabs(rendered[1])), -0.3, 1e-5);

    const std::vector<float> silence(4, 0.0f);
    // Silence has a peak of 0 to divide by, so the manual gain applies instead: 12 dB, a factor of
    // about 3.98.
    EXPECT_NEAR(gainFactor(state, viewOf(silence, 1)), std::pow(10.0, 12.0 / 20.0), 1e-12);
    const Measurement measured = measure(region(0, 4), viewOf(audio, 1));
    EXPECT_FLOAT_EQ(measured.peak, 0.5f);
    EXPECT_NEAR(measured.rms, std::sqrt((0.01 + 0.25 + 0.0625) / 4.0), 1e-7);
}

TEST(SampleEditRendering, FadesFollowTheirCurveAndStopAtHalfTheRegion)
{
    // At 0.3 the exponential curve is the square, 0.09, and the smooth one a raised cosine, about
    // 0.206.
    const std::pair<FadeShape, double> shapes[] = {
        {FadeShape::Smooth, 0.5 - 0.5 * std::cos(std::numbers::pi * 0.3)},
        {FadeShape::Linear, 0.3},
        {FadeShape::Exponential, 0.09},
    };
    for (const auto& [shape, expected] : shapes)
        EXPECT_NEAR(fadeCurve(static_cast<std::uint8_t>(shape), 0.3), expected, 1e-12);
    EXPECT_DOUBLE_EQ(fadeCurve(9, 1.5), 1.0) << "an unknown shape is smooth, x is clamped";

    SampleEditState state = region(0, 10);
    state.fadeInMs = 1.0; // one frame at 1 kHz
    state.fadeShape = static_cast<std::uint8_t>(FadeShape::Linear);
    // A fade of n frames gives its frame i the position (i + 1) / (n + 1): one frame sits at 1 /
    // 2. The last argument is the gain, which frame 1, past the fade, gets in full. Frame 10 lies
    // outside the region and weighs 0.
    EXPECT_DOUBLE_EQ(fadeWeight(state, 0, 10, 1000, 1.0), 0.5);
    EXPECT_DOUBLE_EQ(fadeWeight(state, 1, 10, 1000, 2.0), 2.0);
    EXPECT_DOUBLE_EQ(fadeWeight(state, 10, 10, 1000, 1.0), 0.0);

    state.fadeInMs = 0.0;
    // Half of ten frames is five, so the fade covers frames 5 to 9 with weights 5/6 down to 1/6,
    // and frame 4 keeps the full gain.
    state.fadeOutMs = 50.0; // longer than the region: it acts as five frames
    EXPECT_DOUBLE_EQ(fadeWeight(state, 4, 10, 1000, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(fadeWeight(state, 5, 10, 1000, 1.0), 5.0 / 6.0);
    EXPECT_DOUBLE_EQ(fadeWeight(state, 9, 10, 1000, 1.0), 1.0 / 6.0) << "never 0 at the outer frame";
}

TEST(SampleEditRendering, StatesAreNormalisedForTheirAudio)
{
    SampleEditState wild = region(-4, 50);
    wild.fadeInMs = 3000.0;
    wild.fadeOutMs = -1.0;
    const SampleEditState tamed = wild.normalisedFor(10);
    EXPECT_EQ(tamed.start, 0);
    EXPECT_EQ(tamed.end, 10);
    EXPECT_EQ(tamed.fadeInMs, 2000.0);
    EXPECT_EQ(tamed.fadeOutMs, 0.0);
    // Of ten frames, start 12 comes back to 9 and end 3 moves up to 10, which leaves a region of
    // one frame.
    EXPECT_EQ(region(12, 3).normalisedFor(10), region(9, 10)) << "start at most one before the end";
    EXPECT_TRUE(region(1, 2).onlyTrims());
    SampleEditState gained = region(1, 2);
    gained.gainDb = 0.1;
    EXPECT_FALSE(gained.onlyTrims());
}

TEST(SampleEditRendering, SilenceBoundsKeepATailAfterTheLastLoudFrame)
{
    std::vector<float> audio(100, 0.0f);
    audio[20] = 0.5f;
    audio[30] = -0.2f;
    const AudioView view = viewOf(audio, 1, 1000);
    // -20 dB is an amplitude of 0.1, so frames 20 and 30 are loud. The sign is ignored, and the
    // end is 30 + 1 + 10 = 41.
    EXPECT_EQ(silenceBounds(view, -20.0, 0.0, 10.0), (FrameRange64{20, 41}));
    // The third argument is kept before the first loud frame: 20 - 5 = 15.
    EXPECT_EQ(silenceBounds(view, -20.0, 5.0, 0.0), (FrameRange64{15, 31}));
    EXPECT_EQ(silenceBounds(view, -3.0, 0.0, 10.0), (FrameRange64{0, 100})) << "nothing reaches the floor";
    audio[99] = 0.9f;
    // 0.9 is just above -1 dB (0.891). The tail of ten frames would run past the audio and is cut
    // at 100.
    EXPECT_EQ(silenceBounds(viewOf(audio, 1, 1000), -1.0, 0.0, 10.0), (FrameRange64{99, 100}));
    EXPECT_EQ(silenceBounds(AudioView{}, -20.0, 0.0, 10.0), (FrameRange64{0, 0}));
}

TEST(SampleEditRendering, TheNearestZeroCrossingWinsAndTheEarlierOnATie)
{
    // The sign changes on entering frames 2 and 5, and a crossing is reported as the first frame
    // after the change. The last argument is the reach in milliseconds, here also frames.
    const std::vector<float> audio = {1, 1, -1, -1, -1, 1, 1, 1};
    const AudioView view = viewOf(audio, 1);
    EXPECT_EQ(findZeroCrossing(view, 2, 3), 2) << "a crossing itself";
    EXPECT_EQ(findZeroCrossing(view, 3, 1), 2) << "1 before and 2 after: the nearer";
    EXPECT_EQ(findZeroCrossing(view, 7, 1), 7) << "none within reach";
    EXPECT_EQ(findZeroCrossing(view, 0, 1), 0) << "frame 0 never counts, but the answer falls back to it";
    // Crossings at 1 and 3 are both one frame away from 2.
    const std::vector<float> even = {1, -1, -1, 1};
    EXPECT_EQ(findZeroCrossing(viewOf(even, 1), 2, 1), 1) << "equal distance: the earlier";
    // The sums of the two frames are -1 and 3, so they change sign although the first channel
    // stays at 1.
    const std::vector<float> stereo = {1, -2, 1, 2};
    EXPECT_EQ(findZeroCrossing(viewOf(stereo, 2), 1, 1), 1) << "the channel sum crosses";
}
