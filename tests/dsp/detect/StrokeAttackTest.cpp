#include "dsp/detect/spectral/StrokeAttack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace bt6::dsp {
namespace {

constexpr float rate = 44100.0f;

/// 100 ms of noise as a snare's wires ring, at a level that follows `gainAt` (the sample's index), with a fixed seed.
std::vector<float> ringingNoise(const auto& gainAt, float sampleRate = rate)
{
    std::vector<float> samples(static_cast<std::size_t>(std::lround(0.1f * sampleRate)));
    std::uint32_t state = 12345u;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const float white = static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
        samples[i] = gainAt(static_cast<int>(i)) * white;
    }
    return samples;
}

TEST(StrokeAttack, StepsUpAtAStrokeButNotOnASteadyOrSwellingRing)
{
    // 96 kHz is the analysis rate of a 768 kHz input.
    for (const float sampleRate : {44100.0f, 96000.0f}) {
        SCOPED_TRACE(sampleRate);
        StrokeAttack attack;
        attack.prepare(sampleRate);
        const int onset = static_cast<int>(std::lround(0.05f * sampleRate));
        const float swellSamples = 0.02f * sampleRate;

        const auto steady = ringingNoise([](int) { return 0.1f; }, sampleRate);
        EXPECT_NEAR(attack.stepDb(steady, onset), 0.0f, 1.5f);

        // 6 dB over 20 ms, as a ring's modes beat: about a millisecond's worth of it at the attack.
        const auto swelling = ringingNoise(
            [&](int i) {
                return 0.1f *
                       std::pow(2.0f, std::clamp((static_cast<float>(i - onset) + swellSamples / 2.0f) / swellSamples,
                                                 0.0f, 1.0f));
            },
            sampleRate);
        EXPECT_LT(attack.stepDb(swelling, onset), 3.0f);

        // A stroke 12 dB over the ring from the onset on.
        const auto struck = ringingNoise([&](int i) { return i >= onset ? 0.4f : 0.1f; }, sampleRate);
        EXPECT_NEAR(attack.stepDb(struck, onset), 12.0f, 1.5f);

        EXPECT_EQ(attack.stepDb(struck, onset / 10), StrokeAttack::unknown) << "less than 8 ms before the onset";
    }
}

TEST(StrokeAttack, TypicalRingCrossingsAreTheirGeometricMean)
{
    StrokeAttack attack;
    attack.prepare(rate);
    EXPECT_EQ(attack.typicalRingCrossings(), StrokeAttack::unknown);
    attack.learnRing(1000.0f);
    attack.learnRing(StrokeAttack::unknown);
    attack.learnRing(4000.0f);
    EXPECT_NEAR(attack.typicalRingCrossings(), 2000.0f, 1.0f);
    attack.reset();
    EXPECT_EQ(attack.typicalRingCrossings(), StrokeAttack::unknown);
}

} // namespace
} // namespace bt6::dsp
