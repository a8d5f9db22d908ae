/*
 * Checks the conversion between band boundaries, whole steps on a scale of 127, and band levels,
 * fractions of that scale. Solving looks for levels whose midpoints fall on the boundaries and
 * falls back to merely ascending ones when there are none; the reverse conversion must give usable
 * boundaries for any order of levels tested here.
 */
#include "ui/qubedit/logic/DynamicsLevels.h"

#include <gmock/gmock.h>

using namespace bt6::ui::qubedit::logic;
using testing::DoubleNear;
using testing::ElementsAre;

TEST(DynamicsLevels, SolvesBoundariesIntoCentredLevels)
{
    // Each boundary lies halfway between its neighbouring levels: (16 + 52) / 2 = 34, (52 + 84) /
    // 2 = 68 and (84 + 116) / 2 = 100.
    const auto fourBands = solveLevels(std::vector<std::int32_t>{34, 68, 100});
    EXPECT_TRUE(fourBands.exact);
    EXPECT_THAT(fourBands.levels, ElementsAre(DoubleNear(16 / 127.0, 1e-12), DoubleNear(52 / 127.0, 1e-12),
                                              DoubleNear(84 / 127.0, 1e-12), DoubleNear(116 / 127.0, 1e-12)));
    EXPECT_THAT(fourBands.boundaries, ElementsAre(34, 68, 100));

    EXPECT_THAT(solveLevels(std::vector<std::int32_t>{10, 20}).levels,
                ElementsAre(DoubleNear(5 / 127.0, 1e-12), DoubleNear(15 / 127.0, 1e-12), DoubleNear(25 / 127.0, 1e-12)));
    // The windows allow a level above 1, and the solver keeps it.
    EXPECT_THAT(solveLevels(std::vector<std::int32_t>{64}).levels,
                ElementsAre(DoubleNear(0.00444, 1e-5), DoubleNear(1.00344, 1e-5)));
    // Without boundaries there is one band, which gets the middle level.
    EXPECT_THAT(solveLevels({}).levels, ElementsAre(0.5));
}

TEST(DynamicsLevels, FallsBackToAscendingLevelsWhenNoCentresFit)
{
    // Halfway centres would need the first centre both at most 60 and at least 88 steps up.
    const auto solution = solveLevels(std::vector<std::int32_t>{60, 61, 100, 110});
    EXPECT_FALSE(solution.exact);
    ASSERT_EQ(solution.levels.size(), 5u);
    for (std::size_t i = 1; i < solution.levels.size(); ++i)
        EXPECT_LT(solution.levels[i - 1], solution.levels[i]);
    // The fallback reports the boundaries that its own levels produce, which need not be those
    // asked for.
    EXPECT_EQ(solution.boundaries, boundariesFromLevels(solution.levels));
}

TEST(DynamicsLevels, BoundariesStayStrictlyAscendingInsideTheScale)
{
    // The midpoint is 63.5 steps and rounds up to 64.
    EXPECT_THAT(boundariesFromLevels(std::vector<double>{0.5, 0.5}), ElementsAre(64));
    EXPECT_TRUE(boundariesFromLevels(std::vector<double>{0.7}).empty());

    std::vector<std::int32_t> steps(126);
    for (int i = 0; i < 126; ++i)
        steps[static_cast<std::size_t>(i)] = i + 1;
    // The tightest case: 127 equal levels need 126 boundaries, and 1 to 126 has just that many
    // places, so each is used once.
    EXPECT_EQ(boundariesFromLevels(std::vector<double>(127, 0.0)), steps);

    // The plain midpoints would fall, at about 95, 57 and 25 steps, so the order has to be forced.
    const auto falling = boundariesFromLevels(std::vector<double>{0.9, 0.6, 0.3, 0.1});
    ASSERT_EQ(falling.size(), 3u);
    for (std::size_t i = 0; i < falling.size(); ++i) {
        EXPECT_GE(falling[i], 1);
        EXPECT_LE(falling[i], 126);
        if (i > 0) {
            EXPECT_GT(falling[i], falling[i - 1]);
        }
    }
}

TEST(DynamicsLevels, WidestBandPrefersTheEarlierOfEqualBands)
{
    // The result is the width, then the index. The bands are 10, 10 and 107 steps wide, as the
    // last one runs up to 127.
    EXPECT_EQ(widestBand(std::vector<std::int32_t>{10, 20}), std::pair(107, 2));
    EXPECT_EQ(widestBand(std::vector<std::int32_t>{64}), std::pair(64, 0));
    // The widths are 34, 34, 32 and 27, so the first of the two widest wins.
    EXPECT_EQ(widestBand(std::vector<std::int32_t>{34, 68, 100}), std::pair(34, 0));
    EXPECT_EQ(widestBand({}), std::pair(127, 0));
}
