#include "dsp/math/Levels.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace bt6::dsp {
namespace {

constexpr double rate = 44100.0;
constexpr int stretch = 334; // half a period at 66 Hz

/// A 77 Hz ring that starts at `peak` and falls by 20 dB a second, then a stroke at `strokeAt` that rises over 2 ms
/// to `strokePeak` and sounds at 72 Hz.
test::Signal strokeOnRing(float ringPeak, int strokeAt, float strokePeak)
{
    test::Signal signal(4000);
    for (int i = 0; i < std::ssize(signal); ++i) {
        const double t = i / rate;
        signal[i] = static_cast<float>(ringPeak * std::pow(10.0, -t) * std::sin(2.0 * std::numbers::pi * 77.0 * t));
        if (i >= strokeAt) {
            const double since = (i - strokeAt) / rate;
            signal[i] += static_cast<float>(strokePeak * std::min(since / 0.002, 1.0) *
                                            std::sin(2.0 * std::numbers::pi * 72.0 * since));
        }
    }
    return signal;
}

TEST(FirstReachingOnRise, PassesOverARingLouderThanTheShareOfTheStroke)
{
    constexpr int strokeAt = 1500;
    for (const float ringPeak : {0.8f, 1.0f, 1.2f}) {
        const auto signal = strokeOnRing(ringPeak, strokeAt, 1.0f);
        ASSERT_LT(firstReaching(signal, 0.5f * peakAbs(signal)), strokeAt - stretch) << ringPeak;
        const int found = firstReachingOnRise(signal, 0.5f, stretch);
        EXPECT_GE(found, strokeAt) << ringPeak;
        EXPECT_LT(found, strokeAt + stretch) << ringPeak;
    }
}

TEST(FirstReachingOnRise, IsFirstReachingWhereTheSignalRisesFromSilence)
{
    for (const int strokeAt : {0, 100, 1500}) {
        auto signal = strokeOnRing(0.0f, strokeAt, 1.0f);
        // Bleed under the share before the stroke moves nothing.
        for (int i = 0; i < strokeAt; ++i)
            signal[i] += 0.3f * std::sin(0.05f * static_cast<float>(i)) * static_cast<float>(i % 400 < 50);
        EXPECT_EQ(firstReachingOnRise(signal, 0.5f, stretch), firstReaching(signal, 0.5f * peakAbs(signal)))
            << strokeAt;
    }
    EXPECT_EQ(firstReachingOnRise(test::Signal(500), 0.5f, stretch), 0);
}

} // namespace
} // namespace bt6::dsp
