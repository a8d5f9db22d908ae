/*
 * Compares peakBeforeClipping with peaks known beforehand: those of tones scaled past full scale
 * and then clamped to ±1, which it must estimate, and those of tones that stay below full scale,
 * which it must return exactly.
 */
#include "dsp/math/ClippedPeak.h"

#include "dsp/math/Decibels.h"
#include "dsp/math/Levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace bt6::dsp {
namespace {

/// A decaying tone at 44.1 kHz, 0.1 s long.
std::vector<float> tone(float hz, float gain)
{
    std::vector<float> samples(4410);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        samples[i] = static_cast<float>(gain * std::exp(-t * 30.0) * std::sin(2.0 * std::numbers::pi * hz * t + 0.3));
    }
    return samples;
}

std::vector<float> clippedAtFullScale(std::vector<float> samples)
{
    for (float& sample : samples)
        sample = std::clamp(sample, -1.0f, 1.0f);
    return samples;
}

TEST(ClippedPeak, ReadsAFlattenedTopFromTheSlopesAroundItAndAtLeast2DbOverIt)
{
    // Over 1 to 6 dB of clipping, the low and high tones of drums.
    for (float hz : {60.0f, 200.0f, 900.0f})
        for (float overDb : {1.0f, 3.0f, 4.5f, 6.0f}) {
            const auto played = tone(hz, 1.0f);
            // Dividing by the tone's own peak puts the loudest sample overDb above full scale,
            // whatever the decay and phase left of the gain of 1.
            const auto hot = tone(hz, dbToGain(overDb) / peakAbs(played));
            const float readDb = gainToDb(peakBeforeClipping(clippedAtFullScale(hot), 0, std::ssize(hot)), -120.0f);
            // At 1 dB over, the expected reading is the floor of 2 dB, so 1 to 3 dB passes; at 6
            // dB over, 5 to 7 dB does.
            EXPECT_NEAR(readDb, std::max(overDb, 2.0f), 1.0f) << hz << " Hz, " << overDb << " dB";
        }
}

TEST(ClippedPeak, IsThePeakWhereNothingClipped)
{
    for (float hz : {60.0f, 200.0f, 900.0f}) {
        const auto samples = clippedAtFullScale(tone(hz, 0.9f));
        EXPECT_EQ(peakBeforeClipping(samples, 0, std::ssize(samples)), peakAbs(samples)) << hz;
        EXPECT_EQ(peakBeforeClipping(samples, 100, 2000), peakAbsIn(samples, 100, 2000)) << hz;
    }
}

} // namespace
} // namespace bt6::dsp
