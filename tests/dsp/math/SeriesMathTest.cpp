/*
 * Checks the series functions against the C library over a wide range, then at zero, negative,
 * infinite and NaN arguments, where exact limits are expected.
 */
#include "dsp/math/SeriesMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace bt6::dsp {
namespace {

TEST(SeriesMath, AgreesWithTheCLibrary)
{
    // Up to ±700 the exponential stays a normal finite double, so y can also feed the logarithm
    // and the root. Their sizes differ hugely, hence ratios for exp and sqrt.
    for (double x = -700.0; x <= 700.0; x += 0.7371) {
        EXPECT_NEAR(seriesSin(x), std::sin(x), 1e-12) << x;
        EXPECT_NEAR(seriesCos(x), std::cos(x), 1e-12) << x;
        const double y = std::exp(x);
        EXPECT_NEAR(seriesExp(x) / y, 1.0, 1e-12) << x;
        EXPECT_NEAR(seriesLog(y), x, 1e-12) << x;
        EXPECT_NEAR(seriesSqrt(y) / std::sqrt(y), 1.0, 1e-15) << x;
    }
    EXPECT_EQ(seriesSin(0.0), 0.0);
    EXPECT_EQ(seriesExp(0.0), 1.0);
    EXPECT_EQ(seriesLog(1.0), 0.0);
}

TEST(SeriesMath, GivesLimitsForExtremeArguments)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(seriesLog(0.0), -1e308);
    EXPECT_EQ(seriesSqrt(-1.0), 0.0);
    // The logarithm of a negative number need only be so low that the exponential brings it back
    // to 0.
    EXPECT_EQ(seriesExp(seriesLog(-3.0)), 0.0);
    EXPECT_EQ(seriesExp(1e300), infinity);
    EXPECT_EQ(seriesLog(infinity), infinity);
    EXPECT_EQ(seriesSqrt(infinity), infinity);
    EXPECT_TRUE(std::isnan(seriesSin(infinity)));
    for (const auto function : {seriesSin, seriesExp, seriesLog, seriesSqrt})
        EXPECT_TRUE(std::isnan(function(std::nan(""))));
}

} // namespace
} // namespace bt6::dsp
