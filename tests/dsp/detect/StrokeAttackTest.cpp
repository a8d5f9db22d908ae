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
    attack.learnRing(1000.0f, 0.3f, 1.0f);
    attack.learnRing(StrokeAttack::unknown, 0.3f, 1.0f);
    attack.learnRing(4000.0f, 0.3f, 1.0f);
    EXPECT_NEAR(attack.typicalRingCrossings(), 2000.0f, 1.0f);
    attack.reset();
    EXPECT_EQ(attack.typicalRingCrossings(), StrokeAttack::unknown);
}

TEST(StrokeAttack, TheQuietBeforeAStrokeIsNoRingOfTheLane)
{
    // A snare's strokes on the last one's wires (4000 crossings a second), and strokes out of a pause or after another
    // drum's bleed, whose 40 ms before hold 20 dB or more under the stroke: the lane's rings stay wires. Till a ring of
    // the lane's own is heard, the quiet is all there is to go by.
    struct Ring {
        float crossings, peak;
    };
    const Ring opening[]{{60.0f, 0.001f}, {110.0f, 0.005f}, {4000.0f, 0.3f}, {300.0f, 0.09f}};
    const Ring take[]{{4000.0f, 0.5f}, {80.0f, 0.002f}, {4000.0f, 0.2f}, {150.0f, 0.05f}, {4000.0f, 0.1f}};
    StrokeAttack attack;
    attack.prepare(rate);
    attack.learnRing(opening[0].crossings, opening[0].peak, 1.0f);
    EXPECT_NEAR(attack.typicalRingCrossings(), 60.0f, 0.1f) << "the quiet alone";
    for (const Ring& ring : opening)
        attack.learnRing(ring.crossings, ring.peak, 1.0f);
    EXPECT_NEAR(attack.typicalRingCrossings(), 4000.0f, 1.0f) << "the opening";
    for (int pass = 0; pass < 10; ++pass)
        for (const Ring& ring : take)
            attack.learnRing(ring.crossings, 0.5f * ring.peak, 0.5f);
    EXPECT_NEAR(attack.typicalRingCrossings(), 4000.0f, 1.0f) << "ten passes of the take";
}

} // namespace
} // namespace bt6::dsp
