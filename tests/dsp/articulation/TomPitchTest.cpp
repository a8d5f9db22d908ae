#include "dsp/articulation/TomPitch.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace bt6::dsp {
namespace {

constexpr double rate = 44100.0;

test::Signal twoTones(double hz, double otherHz, float otherPower)
{
    auto sum = test::sine(6000, hz, rate);
    std::ranges::transform(sum, test::sine(6000, otherHz, rate, std::sqrt(otherPower)), sum.begin(), std::plus{});
    return sum;
}

TEST(TomPitch, PrefersAFundamentalThatIsNearlyAsStrong)
{
    const struct {
        double hz, otherHz;
        float otherPower, expected;
    } cases[]{{100, 0, 0, 100},      {240, 80, 0.7f, 80},   {240, 80, 0.5f, 240},
              {200, 100, 0.6f, 100}, {200, 100, 0.4f, 200}, {146, 72, 0.9f, 146}};
    for (const auto& [hz, otherHz, otherPower, expected] : cases)
        EXPECT_EQ(measureTomPitch(twoTones(hz, otherHz, otherPower), 0, rate, 5000), expected) << hz;
}

TEST(TomPitch, IsZeroWithoutAClearPitchOrEnoughAudio)
{
    const auto tone = test::sine(4000, 100.0, rate);
    EXPECT_EQ(measureTomPitch(tone, 0, rate, 255), 0.0f);
    EXPECT_EQ(measureTomPitch(tone, 0, rate, 4000 - 528), 0.0f);
    EXPECT_EQ(measureTomPitch(test::Signal(4000), 0, rate, 3000), 0.0f);
    EXPECT_EQ(measureTomPitch(test::sine(4000, 5000.0, rate), 0, rate, 3000), 0.0f);
}

TEST(TomPitch, HearsATomBesideALouderDrum)
{
    const auto result = measureTomPitchOutside(twoTones(90, 180, 0.1f), 0, rate, 5000, 80.0f, 101.0f);
    EXPECT_EQ(result.pitch, 180.0f);
    EXPECT_NEAR(result.outPeakPower / result.inBandPower, 0.1f, 0.01f);
}

TEST(TomPitchHistory, AgreesWhenHalfTheHitsShareTheCompanionsPitch)
{
    TomPitchHistory history;
    const auto agreedAfter = [&](float pitch, float companion, int times = 1) {
        for (; times > 0; --times)
            history.add(pitch, companion);
        history.update();
        return history.agreed();
    };
    agreedAfter(102, 99);
    EXPECT_EQ(agreedAfter(100, 100), 0.0f);
    EXPECT_EQ(agreedAfter(101, 101), 101.0f);
    EXPECT_EQ(agreedAfter(0, 0, 3), 101.0f);
    EXPECT_EQ(agreedAfter(150, 0), 0.0f);
    EXPECT_EQ(agreedAfter(150, 80, 16), 0.0f);
    EXPECT_EQ(agreedAfter(150, 150, 8), 150.0f);
}

} // namespace
} // namespace bt6::dsp
