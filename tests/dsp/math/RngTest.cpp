/*
 * Pins each generator mode to a known sequence or step count, then checks the distribution that
 * uniform makes of the numbers, since a changed draw would alter everything generated after it.
 */
#include "dsp/math/Rng.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace bt6::dsp {
namespace {

TEST(Rng, PcgGivesThePublishedSequence)
{
    // The seeding of the PCG paper's demonstration: state 42, stream 54.
    Rng rng{.increment = 54 * 2 + 1};
    rng.next();
    rng.state += 42;
    rng.next();
    for (const std::uint32_t expected : {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u})
        EXPECT_EQ(rng.next(), expected);
}

TEST(Rng, ParkMillerTakesOneOrTwoStepsPerDraw)
{
    for (const auto& [mode, steps] : {std::pair{Rng::Mode::ParkMiller, 1}, {Rng::Mode::ParkMillerSkipping, 2}}) {
        Rng rng{mode, 1};
        std::minstd_rand0 reference(1);
        for (int draw = 0; draw < 100; ++draw)
            rng.uniform(5);
        // After 100 draws the reference has skipped 100 or 200 values, so one step too many or too
        // few shows in the next raw value.
        reference.discard(100 * steps);
        EXPECT_EQ(rng.next(), reference());
    }
}

TEST(Rng, UniformRoundsSoBothEndsComeHalfAsOften)
{
    for (const auto mode : {Rng::Mode::Pcg, Rng::Mode::ParkMillerSkipping, Rng::Mode::ParkMiller}) {
        Rng rng{mode, 12345};
        std::array<int, 3> counts{};
        for (int i = 0; i < 40000; ++i)
            ++counts.at(rng.uniform(2));
        // Rounding a value spread over 0 to 2 gives 0 and 2 half a unit each and 1 a whole one:
        // about 10000, 20000 and 10000 of 40000.
        EXPECT_NEAR(counts[0], 10000, 400);
        EXPECT_NEAR(counts[2], 10000, 400);
    }
}

} // namespace
} // namespace bt6::dsp
