/*
 * Feeds lists of hit pitches in Hz to the fit and checks the toms found, lowest first, with the
 * zone and hit count of each and the three splits between four zones.
 */
#include "processor/toms/TomRangeFit.h"

#include <gmock/gmock.h>

#include <random>

namespace bt6::test {

using testing::ElementsAre;
using testing::FloatNear;

namespace {

/// Hits that scatter by a fifth of a semitone around each tom.
std::vector<float> hitsOf(std::initializer_list<std::pair<float, int>> toms)
{
    std::mt19937 random(7);
    std::normal_distribution<float> semitones(0.0f, 0.2f);
    std::vector<float> pitches;
    for (const auto& [hz, count] : toms)
        for (int i = 0; i < count; ++i)
            pitches.push_back(hz * std::exp2(semitones(random) / 12.0f));
    return pitches;
}

} // namespace

TEST(TomRangeFit, NeedsTwoToms)
{
    // Six hits within 2 Hz are still one tom, and lone hits an octave or more apart make none.
    for (const std::vector<float>& pitches :
         {std::vector<float>{}, {100, 100, 101, 101, 102, 102}, {100, 101}, {100, 50, 400, NAN, INFINITY}})
        EXPECT_FALSE(fitTomRanges(pitches).valid) << pitches.size();
}

TEST(TomRangeFit, TwoTomsShareTheGapBetweenThemEvenly)
{
    const auto fit = fitTomRanges(std::vector<float>{100, 100, 150, 150});
    EXPECT_THAT(fit.zones, ElementsAre(0, 3, 0, 0));
    // The splits quarter the gap by ratio, not by Hz: 100 * 1.5^(1/4) = 110.67, 100 * 1.5^(1/2) =
    // 122.47, 100 * 1.5^(3/4) = 135.54.
    EXPECT_THAT(fit.splitsHz, ElementsAre(FloatNear(110.67f, 0.01f), FloatNear(122.47f, 0.01f), FloatNear(135.54f, 0.01f)));
}

TEST(TomRangeFit, PairsThatStandApartCountInASparseSong)
{
    const auto fit = fitTomRanges(std::vector<float>{90, 91, 130, 131, 180, 181});
    EXPECT_THAT(fit.zones, ElementsAre(0, 2, 3, 0));
    EXPECT_THAT(fit.sizes, ElementsAre(2, 2, 2, 0));
}

TEST(TomRangeFit, StraysAndOctaveErrorsMakeNoTom)
{
    const auto fit = fitTomRanges(hitsOf({{85, 40}, {110, 30}, {140, 30}, {170, 8}, {260, 2}}));
    ASSERT_EQ(fit.clusterCount, 3);
    EXPECT_THAT(fit.centresHz, ElementsAre(FloatNear(85, 1), FloatNear(110, 1), FloatNear(140, 2), 0.0f));
    // The strays count towards the 140 Hz tom, 30 + 8 + 2 = 40, without dragging its centre to
    // their common mean of 152 Hz.
    EXPECT_THAT(fit.sizes, ElementsAre(40, 30, 40, 0));
}

TEST(TomRangeFit, OfFiveTomsTheClosestTwoBecomeOne)
{
    const auto fit = fitTomRanges(hitsOf({{80, 20}, {105, 20}, {140, 20}, {153, 25}, {230, 20}}));
    // 140 and 153 Hz lie 1.5 semitones apart, the other neighbours over 4, so 20 + 25 = 45.
    EXPECT_THAT(fit.sizes, ElementsAre(20, 20, 45, 20));
    EXPECT_THAT(fit.splitsHz, ElementsAre(FloatNear(92, 9), FloatNear(122, 13), FloatNear(190, 30)));
}

} // namespace bt6::test
