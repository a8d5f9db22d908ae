#include "dsp/math/Decibels.h"
#include "dsp/math/Levels.h"
#include "dsp/math/UnitRange.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace bt6::dsp {
namespace {

TEST(Scales, KitControlsStayInsideTheUnitRange)
{
    EXPECT_EQ(dbToGainClamped(3.0f), 1.0f);
    EXPECT_EQ(dbToGainClamped(-96.0f), 0.0f);
    EXPECT_NEAR(dbToGainClamped(-6.0f), 0.501187f, 1e-6f);
    EXPECT_EQ(percentToUnit(-20.0f), 1.0f);
    EXPECT_EQ(percentToUnit(25.0f), 0.75f);
    EXPECT_EQ(percentToUnit(std::nanf("")), 0.0f);
}

TEST(Levels, RangesAreCutToTheSamples)
{
    const std::array samples{9.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, std::nanf(""), 0.0f, -3.0f, 4.0f};
    EXPECT_EQ(peakAbsIn(samples, -5, 1), 9.0f);
    EXPECT_EQ(peakAbsIn(samples, 1, 10), 3.0f);
    EXPECT_EQ(peakAbsFrom(samples, 11), 0.0f);
    EXPECT_FLOAT_EQ(rmsOfSpan(samples, 9, 100), std::sqrt(12.5f));
    for (const auto& [start, length] : {std::pair{-1, 2}, {11, 2}, {0, 0}})
        EXPECT_EQ(rmsOfSpan(samples, start, length), 0.0f);
}

// The peak is taken in groups of samples; one sample at a time, with std::max keeping the level over a NaN, is the
// measure it must give whatever the length and wherever the peak, a NaN or an infinity lies.
TEST(Levels, PeakIsWhatOneSampleAtATimeGives)
{
    const auto oneByOne = [](std::span<const float> samples) {
        float peak = 0.0f;
        for (const float sample : samples)
            peak = std::max(peak, std::abs(sample));
        return peak;
    };
    for (int length = 0; length <= 50; ++length)
        for (int at = 0; at < std::max(length, 1); ++at)
            for (const float odd : {std::nanf(""), -std::numeric_limits<float>::infinity(), -0.0f}) {
                std::vector<float> samples(static_cast<std::size_t>(length));
                for (int i = 0; i < length; ++i)
                    samples[static_cast<std::size_t>(i)] = (i % 3 == 0 ? -0.25f : 0.125f) * static_cast<float>(i % 7);
                if (length > 0) {
                    samples[static_cast<std::size_t>(at)] = -0.9f;
                    samples[static_cast<std::size_t>((at * 5 + 3) % length)] = odd;
                }
                EXPECT_EQ(std::bit_cast<std::uint32_t>(peakAbs(samples)), std::bit_cast<std::uint32_t>(oneByOne(samples)))
                    << length << ' ' << at << ' ' << odd;
            }
}

TEST(Levels, MeterJumpsUpAndFallsByBlocks)
{
    float meter = 0.1f;
    decayPeak(meter, std::array{0.2f, -0.5f});
    decayPeak(meter, std::array{0.1f});
    EXPECT_FLOAT_EQ(meter, 0.5f * 0.952f);
}

// Loudness sums are compared with values saved from earlier runs, so the squares must be added one by one, in order.
TEST(Levels, SumOfSquaresAddsInTheOrderOfTheSamples)
{
    // After the first, each square is 0.6 of the sum's last place: added one by one each rounds the sum up a place,
    // added in pairs first they do not.
    std::vector<float> samples(41, std::ldexp(0.7734375f, -26));
    samples[0] = 1.0f;
    for (std::size_t length = 0; length <= samples.size(); ++length) {
        double inOrder = 0.0;
        for (std::size_t i = 0; i < length; ++i)
            inOrder += static_cast<double>(samples[i]) * static_cast<double>(samples[i]);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(sumOfSquares(std::span(samples).first(length))),
                  std::bit_cast<std::uint64_t>(inOrder))
            << length;
    }
}

// Two signals summed side by side must each give the sums that adding its own samples one by one gives, whichever is
// the longer: each addition here rounds the sum up a place, which added in pairs it does not.
TEST(Levels, SumsSideBySideAddEachSignalInItsOwnOrder)
{
    const auto withTinyTail = [](std::size_t length, float tiny) {
        std::vector<float> samples(length, tiny);
        if (length > 0)
            samples[0] = 1.0f;
        return samples;
    };
    const auto inOrder = [](std::span<const float> samples, bool squared) {
        double sum = 0.0;
        for (const float sample : samples)
            sum += squared ? static_cast<double>(sample) * static_cast<double>(sample) : static_cast<double>(sample);
        return std::bit_cast<std::uint64_t>(sum);
    };
    for (const auto& [firstLength, secondLength] :
         {std::pair{0, 0}, std::pair{1, 40}, std::pair{40, 1}, std::pair{33, 33}, std::pair{0, 17}}) {
        const auto first = withTinyTail(firstLength, std::ldexp(0.6f, -52));
        const auto second = withTinyTail(secondLength, std::ldexp(0.6f, -52));
        const auto sums = sumsSideBySide(first, second);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(sums[0]), inOrder(first, false)) << firstLength << ' ' << secondLength;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(sums[1]), inOrder(second, false)) << firstLength << ' ' << secondLength;

        const auto firstSquares = withTinyTail(firstLength, std::ldexp(0.7734375f, -26));
        const auto secondSquares = withTinyTail(secondLength, std::ldexp(0.7734375f, -26));
        const auto squares = sumsOfSquaresSideBySide(firstSquares, secondSquares);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(squares[0]), inOrder(firstSquares, true))
            << firstLength << ' ' << secondLength;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(squares[1]), inOrder(secondSquares, true))
            << firstLength << ' ' << secondLength;
    }
}

} // namespace
} // namespace bt6::dsp
