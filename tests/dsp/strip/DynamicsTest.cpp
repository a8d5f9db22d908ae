/*
 * Tests the level gate, the transient shaper and the envelope follower, mostly through the gain
 * curves they write beside the audio. Times are checked by counting samples at a known rate, and
 * many comparisons are exact, because gains must really arrive at 0 or 1 and states must repeat
 * bit for bit. For the gate, the order of setup matters: settings given before the sample rate
 * apply at once, while switching it on afterwards fades it in.
 */
#include "dsp/math/SeriesMath.h"
#include "dsp/strip/LevelGate.h"
#include "dsp/strip/TransientShaper.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace bt6::dsp {
namespace {

using test::Signal;

TEST(LevelGate, OpensHoldsAndReleasesInTheSetTimes)
{
    LevelGate gate;
    GateSettings settings{.on = true, .thresholdDb = -20.0f, .attackMs = 1.0f, .holdMs = 10.0f, .releaseMs = 20.0f};
    gate.configure(settings);
    gate.setSampleRate(48000.0);

    // The threshold of -20 dB is a level of 0.1, so 0.05 lies below it and the burst of 0.5 from
    // 1000 to 1999 above it.
    Signal left(20000, 0.05f), envelope(left.size(), -1.0f);
    std::fill_n(left.begin() + 1000, 1000, 0.5f);
    Signal right = left;
    gate.process(left, right, envelope);

    EXPECT_EQ(test::peak(std::span(left).first(1000)), 0.0f);
    // An attack of 1 ms is 48 samples, after which the envelope has covered 1 - 1/e of its way,
    // about 0.632.
    EXPECT_NEAR(envelope[1000 + 48], 1.0 - std::exp(-1.0), 0.005);
    EXPECT_EQ(left[1999], 0.5f);
    // The hold of 10 ms is 480 samples, during which the quiet signal still passes at full gain.
    // The release then falls to 1/e, about 0.368, in another 960 samples.
    EXPECT_EQ(left[2000 + 480], 0.05f);
    EXPECT_NEAR(envelope[2000 + 480 + 960], std::exp(-1.0), 0.005);
    EXPECT_EQ(left.back(), 0.0f);
}

TEST(LevelGate, FadesInOverTwoMilliseconds)
{
    LevelGate gate;
    gate.setSampleRate(48000.0);
    GateSettings settings{.on = true};
    gate.configure(settings);
    Signal left(128, 0.001f), right = left;
    gate.process(left, right, {});
    // The fade takes 96 samples and runs from the untouched signal to the closed gate, so sample
    // 47 is at half level and sample 97 is silent.
    EXPECT_NEAR(left[47], 0.0005f, 1e-8f);
    EXPECT_EQ(left[97], 0.0f);
}

// The threshold is a double and a level a float: the gate must open at the least float level that reaches it, not
// one step before or after, both on a quiet block and inside a passage it is already following.
TEST(LevelGate, OpensAtTheLeastLevelThatReachesTheThreshold)
{
    for (const float thresholdDb : {-96.0f, -40.0f, -20.5f, -6.0f, -0.1f}) {
        const double threshold = seriesDbToGain(thresholdDb);
        auto least = static_cast<float>(threshold);
        // The cast to float may have rounded to either side of the threshold. The first loop
        // climbs until the level reaches it, the second goes down as long as the next lower level
        // still does.
        while (static_cast<double>(least) < threshold)
            least = std::nextafter(least, 1.0f);
        while (static_cast<double>(std::nextafter(least, 0.0f)) >= threshold)
            least = std::nextafter(least, 0.0f);

        for (const float level : {least, std::nextafter(least, 0.0f)}) {
            const bool reaches = level == least;
            // With all times at zero the envelope has no slope, so its last value is 1 or 0 and
            // shows the decision directly.
            GateSettings settings{.on = true, .thresholdDb = thresholdDb, .attackMs = 0, .holdMs = 0, .releaseMs = 0};
            LevelGate fresh, following;
            for (LevelGate* gate : {&fresh, &following}) {
                gate->setSampleRate(48000.0);
                gate->configure(settings);
            }
            Signal quiet(40, level), quietRight = quiet, envelope(quiet.size(), -1.0f);
            fresh.process(quiet, quietRight, envelope);
            EXPECT_EQ(envelope.back(), reaches ? 1.0f : 0.0f) << thresholdDb << " " << level;

            Signal passage(40, level);
            // Two loud samples open the gate first, so the level that follows is judged by a gate
            // that is already tracking a passage.
            passage[0] = passage[1] = 1.0f;
            Signal passageRight = passage;
            following.process(passage, passageRight, envelope);
            EXPECT_EQ(envelope.back(), reaches ? 1.0f : 0.0f) << thresholdDb << " " << level;
        }
    }
}

/// The gains that a shaper gives a decaying tone.
Signal gainsForHit(TransientShaper& shaper, double rate)
{
    Signal left = test::sine(static_cast<std::size_t>(rate / 2), 200.0, rate, 0.5f);
    // The tone falls to 1/e every 40 ms, which gives the shaper an onset and a long tail to tell
    // apart.
    for (std::size_t i = 0; i < left.size(); ++i)
        left[i] *= std::exp(-static_cast<float>(i / rate) / 0.04f);
    Signal right = left, gains(left.size());
    shaper.process(left, right, gains);
    return gains;
}

TransientShaper shaperAt(double rate, float attack, float sustain)
{
    TransientShaper shaper;
    shaper.setSampleRate(rate);
    ShaperSettings settings{true, attack, sustain};
    shaper.configure(settings);
    return shaper;
}

TEST(TransientShaper, AttackActsOnTheOnsetAndSustainOnTheTail)
{
    const auto gainsAt = [](float attack, float sustain) {
        auto shaper = shaperAt(44100.0, attack, sustain);
        const Signal gains = gainsForHit(shaper, 44100.0);
        // Sample 44 is about 1 ms into the hit, and sample 8820 is 200 ms in, when the tone has
        // decayed through five time constants.
        return std::pair{gains[44], gains[8820]};
    };
    EXPECT_EQ(gainsAt(0, 0), std::pair(1.0f, 1.0f));
    EXPECT_GT(gainsAt(100, 0).first, 4.0f);
    EXPECT_LT(gainsAt(-100, 0).first, 0.25f);
    EXPECT_EQ(gainsAt(100, 0).second, 1.0f);
    EXPECT_GT(gainsAt(0, 100).second, 2.0f);
    EXPECT_LT(gainsAt(0, -100).second, 0.5f);
    EXPECT_EQ(gainsAt(0, 100).first, 1.0f);
}

TEST(TransientShaper, IsUnchangedByMinutesOfSilence)
{
    auto shaper = shaperAt(44100.0, 50, 50);
    const Signal first = gainsForHit(shaper, 44100.0);
    Signal left(44100), right(44100);
    for (int second = 0; second < 600; ++second)
        shaper.process(left, right);
    // After ten minutes of silence the same hit must get exactly the gains that it got from a
    // fresh shaper.
    EXPECT_EQ(gainsForHit(shaper, 44100.0), first);
}

// Switched off, the shaper follows its input as it does while it shapes, so that switching it on is seamless.
TEST(TransientShaper, FollowsTheSameWayWhileOff)
{
    for (const double rate : {44100.0, 96000.0}) {
        for (const float attack : {-100.0f, 0.0f, 100.0f}) {
            auto on = shaperAt(rate, attack, 30.0f), off = shaperAt(rate, attack, 30.0f);
            ShaperSettings switchedOff{false, attack, 30.0f};
            off.configure(switchedOff);
            // Hits above full scale, decays into denormals, silences, a wild sample and a block of one.
            Signal left = test::noise(20000, 3), right = test::noise(20000, 4);
            for (std::size_t i = 0; i < left.size(); ++i) {
                const float envelope = 3.0f * std::exp(-static_cast<float>(i % 5000) / 300.0f);
                // The factor 1.0e-39 lies below the smallest normal float, so the left channel
                // runs on denormals for the last 1000 samples of each 5000 while the right is
                // exactly zero.
                left[i] *= i % 5000 < 4000 ? envelope : 1.0e-39f;
                right[i] *= i % 5000 < 4000 ? envelope * 0.5f : 0.0f;
            }
            left[7777] = INFINITY;
            // The blocks add up to 12629 samples, so the infinite sample at 7777 arrives within
            // the last one.
            for (const std::size_t size : {1u, 512u, 19u, 4096u, 1u, 8000u}) {
                // Processing works in place, so both shapers get their own copy of the same block.
                Signal onLeft(left.begin(), left.begin() + size), onRight(right.begin(), right.begin() + size);
                Signal offLeft = onLeft, offRight = onRight;
                on.process(onLeft, onRight);
                off.process(offLeft, offRight);
                using Bits = std::array<std::uint32_t, 8>;
                // States are compared as bits because a comparison of floats would take NaN as
                // unequal to itself and -0 as equal to +0.
                EXPECT_EQ(std::bit_cast<Bits>(off.runningState()), std::bit_cast<Bits>(on.runningState()))
                    << rate << " " << attack << " " << size;
                EXPECT_EQ(offLeft, Signal(left.begin(), left.begin() + size));
                // Rotating by the block size brings the next unprocessed samples to the front, so
                // the blocks form one continuous stream.
                std::rotate(left.begin(), left.begin() + size, left.end());
                std::rotate(right.begin(), right.begin() + size, right.end());
            }
            ShaperSettings backOn{true, attack, 30.0f};
            on.configure(backOn);
            off.configure(backOn);
            // Once both are on, the same hit must get identical gains, which shows that nothing
            // about the time spent switched off lingers.
            EXPECT_EQ(gainsForHit(off, rate), gainsForHit(on, rate)) << rate << " " << attack;
        }
    }
}

TEST(EnvelopeFollower, StaysStableWithoutARiseAndAtLowRates)
{
    EnvelopeFollower follower;
    follower.setSampleRate(8000.0);
    follower.configure(0.0f, 0.6f, 1.0f, true);
    follower.sustain(1.0f);
    float level = 1.0f;
    // At 8000 samples a second this is about 42 minutes of silence. The level must end at exactly
    // zero instead of sticking at a tiny value.
    for (int i = 0; i < 20'000'000; ++i)
        level = follower.sustain(0.0f);
    EXPECT_EQ(level, 0.0f);
    // With no rise time the follower takes on a higher level within a single sample, even after
    // the long decay.
    EXPECT_EQ(follower.sustain(0.5f), 0.5f);
}

} // namespace
} // namespace bt6::dsp
