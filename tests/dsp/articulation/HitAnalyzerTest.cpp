#include "dsp/articulation/HitAnalyzer.h"

#include "core/Lane.h"
#include "drums/Stroke.h"
#include "support/AllocationGuard.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bt6::dsp {
namespace {

constexpr double rate = 44100.0;
constexpr int hit = 2000;

/// A tone of two cycles per hop that starts at `hit` and falls by `perSecond` natural-log units.
test::Signal decayingTone(double perSecond, int length = 15000)
{
    auto tone = test::sine(length, rate / 55.0, rate);
    for (int i = 0; i < length; ++i)
        tone[i] *= static_cast<float>(std::exp(-perSecond * i / rate));
    return test::delayed(tone, hit);
}

HitAnalyzer preparedAnalyzer()
{
    HitAnalyzer analyzer;
    analyzer.prepare(rate);
    return analyzer;
}

TreeEnsemble stump(std::int16_t feature, double left, double right, bool missingGoesLeft = false)
{
    return {
        .trees = {{{.threshold = 1.0, .feature = feature, .left = 1, .right = 2, .missingGoesLeft = missingGoesLeft},
                   {.value = left, .isLeaf = true},
                   {.value = right, .isLeaf = true}}}};
}

TEST(HitAnalyzer, ReadsATomsPitchEvenFromAnInexactPosition)
{
    auto analyzer = preparedAnalyzer();
    const auto tom = test::delayed(drums::render({.drum = drums::Drum::Tom, .pitchHz = 100.0f}, rate), hit);
    EXPECT_NEAR(analyzer.analyze(Lane::Toms, tom, hit), 100.0f, 4.0f);
    EXPECT_NEAR(analyzer.alignToAttack(Lane::Toms, tom, hit - 1200), 100.0f, 4.0f);
    EXPECT_EQ(analyzer.analyze(Lane::Toms, test::sine(5000, 100.0, rate), 0), 100.0f);
    EXPECT_EQ(analyzer.analyze(Lane::Snare, tom, hit), -1.0f);
}

TEST(HitAnalyzer, NeedsItsWindowAfterTheHit)
{
    auto analyzer = preparedAnalyzer();
    EXPECT_EQ(HitAnalyzer::lengthFor(rate, Lane::Hat), 11907);
    EXPECT_EQ(HitAnalyzer::lengthFor(rate, Lane::Toms), 4145);
    for (const auto& [lane, window] : {std::pair{Lane::Hat, 2646}, {Lane::Toms, 2866}}) {
        EXPECT_GE(analyzer.analyze(lane, decayingTone(10.0, hit + window), hit), 0.0f);
        EXPECT_EQ(analyzer.analyze(lane, decayingTone(10.0, hit + window - 1), hit), -1.0f);
    }
}

TEST(HitAnalyzer, WithoutAModelRatesAHiHatByItsDecay)
{
    auto analyzer = preparedAnalyzer();
    constexpr double fallThatRatesZero = 0.15 * 44100.0 / 256.0;
    for (const double share : {0.0, 0.4, 3.0})
        EXPECT_NEAR(analyzer.analyze(Lane::Hat, decayingTone(share * fallThatRatesZero), hit),
                    std::max(1.0 - share, 0.0), 1e-3);

    auto withNextHit = decayingTone(0.4 * fallThatRatesZero);
    std::fill(withNextHit.begin() + hit + 110 * 40, withNextHit.end(), 1.0f);
    analyzer.setSensitivity(0.3f);
    EXPECT_NEAR(analyzer.analyze(Lane::Hat, withNextHit, hit), 0.8, 1e-3);
    EXPECT_EQ(analyzer.analyze(Lane::Hat, test::noise(15000), hit), -1.0f);
}

TEST(HitAnalyzer, PicksTheModelForTheAvailableAudioWithoutAllocating)
{
    const std::array models{ArticulationModel{.gate = {.base = 0.0}, .gateThreshold = 1.0f},
                            ArticulationModel{.gate = {.base = 9.0}, .value = {.base = 0.2}}};
    auto analyzer = preparedAnalyzer();
    analyzer.model = models.data();
    const auto tone = decayingTone(10.0);

    std::array<float, 3> ratings;
    {
        const test::AllocationGuard guard;
        ratings[0] = analyzer.alignToAttack(Lane::Hat, tone, hit);
        ratings[1] = analyzer.analyze(Lane::Hat, tone, hit);
        analyzer.setSensitivity(0.3f);
        ratings[2] = analyzer.analyze(Lane::Hat, tone, hit);
    }
    EXPECT_FLOAT_EQ(ratings[0], 0.465f / 16);
    EXPECT_FLOAT_EQ(ratings[1], 0.572f);
    EXPECT_FLOAT_EQ(ratings[2], 0.786f);
    EXPECT_EQ(analyzer.analyze(Lane::Hat, test::Signal(15000), hit), -1.0f);
    EXPECT_EQ(analyzer.modelEvaluations(), 3u);
}

TEST(ArticulationModel, TreesRouteMissingAndReorderedFeatures)
{
    const std::array features{1.0f, 1.5f, std::nanf("")};
    EXPECT_EQ(stump(0, -1, 1).sum(features), -1.0);
    EXPECT_EQ(stump(1, -1, 1).sum(features), 1.0);
    EXPECT_EQ(stump(2, -1, 1, true).sum(features), -1.0);
    EXPECT_EQ(stump(2, -1, 1, false).sum(features), 1.0);

    const ArticulationModel model{.gate = {.base = 9.0}, .value = stump(50, 0, 7), .featureOrder = {3, 50, 4}};
    EXPECT_EQ(model.rating(features), 1.0f);
}

TEST(ArticulationFeatures, DescribeADecayingToneInTheirFixedOrder)
{
    constexpr double fall = 10.0;
    constexpr double hopSeconds = 110.0 / rate;
    ArticulationFeatures features;
    features.prepare(rate);
    ArticulationFeatures::Vector v;
    ASSERT_EQ(features.extract(decayingTone(fall), hit, v), 123);

    const double rating = 1.0 - fall * 256.0 / 44100.0 / 0.15;
    const std::pair<int, double> expected[]{
        {0, std::log(std::sqrt(0.5) / 1e-9) - fall * hopSeconds / 2},
        {1, 0.0},
        {2, rating},
        {3, -fall * 2.5 * hopSeconds},
        {7, -fall * 15.5 * hopSeconds},
        {8, -fall * 23 * hopSeconds},
        {10, 0.0}, // all the power is in the lowest band
        {16, 0.0},
        {17, std::log(rate / 55.0)},
        {18, 0.0},
        {25, -2 * fall * 0.010},
        {70, rating},
        {75, -fall * 91.5 * hopSeconds},
        {76, -fall * 107 * hopSeconds},
        {120, -2 * fall * 0.235},
    };
    for (const auto& [index, value] : expected)
        EXPECT_NEAR(v[index], value, 0.01) << index;
    EXPECT_LT(v[64], -30.0f);
    EXPECT_TRUE(std::isnan(v[9]) && std::isnan(v[77]));

    const auto cutShort = decayingTone(fall, hit + 5000);
    ASSERT_EQ(features.extract(std::span(cutShort).subspan(hit - 100), 100, v), 70);
    EXPECT_TRUE(std::isnan(v[64]) && std::isnan(v[69]));
}

} // namespace
} // namespace bt6::dsp
