/*
 * Tests how a drum hit is turned into one number: a pitch in Hz for toms and a rating from 0 to 1
 * for hi-hats, with -1 where there is none. Most signals are built so that the answer follows from
 * a formula, such as a tone with a known decay placed after silence. The tests go from whole hits
 * through the window lengths, the models and their trees down to the features and spectra that
 * feed them. An analyzer has to be prepared with the sample rate first.
 */
#include "dsp/articulation/HitAnalyzer.h"

#include "core/Lane.h"
#include "drums/Stroke.h"
#include "import/AudioFileReader.h"
#include "support/AllocationGuard.h"
#include "support/Results.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace bt6::dsp {
namespace {

constexpr double rate = 44100.0;
constexpr int hit = 2000;

/// A tone of two cycles per hop that starts at `hit` and falls by `perSecond` natural-log units.
test::Signal decayingTone(double perSecond, int length = 15000)
{
    // A period of 55 samples makes the tone about 802 Hz and gives each hop of 110 samples the
    // same share of the wave, so hop levels show the decay alone.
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

// Builds a tree with one split at 1.0. Children are named by their place in the list, so the root
// at 0 points to the leaves at 1 and 2.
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
    EXPECT_NEAR(analyzer.analyze(core::Lane::Toms, tom, hit), 100.0f, 4.0f);
    // The given position is 1200 samples, about 27 ms, before the stroke; the search has to move
    // it to the attack first.
    EXPECT_NEAR(analyzer.alignToAttack(core::Lane::Toms, tom, hit - 1200), 100.0f, 4.0f);
    // A steady 100 Hz lies on the pitch grid (68 + 2 * 16), so the result can be compared exactly.
    EXPECT_EQ(analyzer.analyze(core::Lane::Toms, test::sine(5000, 100.0, rate), 0), 100.0f);
    EXPECT_EQ(analyzer.analyze(core::Lane::Snare, tom, hit), -1.0f);
}

/// A floor-tom take from GMRockKit; mono at 44.1 kHz.
std::vector<float> floorTom(const std::string& name)
{
    return test::valueOf(core::readAudioFile("/usr/share/hydrogen/data/drumkits/GMRockKit/TomFloor-" + name + ".wav"))
        .toFloat();
}

// The hard stroke still rings above half the soft one's peak, and its ring and the soft stroke beat; measured from
// the ring, the soft stroke read 84 Hz against the hard one's 72.
TEST(HitAnalyzer, ReadsASoftTomOnItsOwnRingAtTheHardStrokesPitch)
{
    auto analyzer = preparedAnalyzer();
    const auto hard = floorTom("Hardest");
    const auto soft = floorTom("Soft");
    for (const double afterMs : {60.0, 78.0, 100.0}) {
        const auto softAt = hit + static_cast<int>(std::lround(afterMs * rate / 1000.0));
        // Silence up to the hard stroke, then both recordings added where they overlap.
        test::Signal take(softAt + soft.size(), 0.0f);
        std::ranges::copy(hard, take.begin() + hit);
        for (std::size_t i = 0; i < soft.size(); ++i)
            take[softAt + i] += soft[i];

        // The hard stroke is read first, since each soft reading below is compared with it.
        const float hardHz = analyzer.alignToAttack(core::Lane::Toms, take, hit);
        ASSERT_NEAR(hardHz, 74.0f, 4.0f);
        for (const int early : {0, 200, 400}) {
            const float softHz = analyzer.alignToAttack(core::Lane::Toms, take, softAt - early);
            // Twelve times the binary logarithm of the ratio is the distance in semitones. The
            // limit of one is about 4 Hz here, while 84 Hz against 72 would be 2.7.
            EXPECT_LE(std::abs(12.0f * std::log2(softHz / hardHz)), 1.0f) << afterMs << " ms, " << early << " early";
        }
    }
}

TEST(HitAnalyzer, NeedsItsWindowAfterTheHit)
{
    auto analyzer = preparedAnalyzer();
    // At 44.1 kHz these are 270 ms for a hat and 94 ms for a tom. The windows below, 60 and 65 ms,
    // are the least that still gives a result.
    EXPECT_EQ(HitAnalyzer::lengthFor(rate, core::Lane::Hat), 11907);
    EXPECT_EQ(HitAnalyzer::lengthFor(rate, core::Lane::Toms), 4145);
    for (const auto& [lane, window] : {std::pair{core::Lane::Hat, 2646}, {core::Lane::Toms, 2866}}) {
        // The length counts the silence before the hit, so exactly the window follows it; one
        // sample less gives -1.
        EXPECT_GE(analyzer.analyze(lane, decayingTone(10.0, hit + window), hit), 0.0f);
        EXPECT_EQ(analyzer.analyze(lane, decayingTone(10.0, hit + window - 1), hit), -1.0f);
    }
}

TEST(HitAnalyzer, WithoutAModelRatesAHiHatByItsDecay)
{
    auto analyzer = preparedAnalyzer();
    // A fall of 0.15 natural-log units in 256 samples rates 0, which is about 25.8 per second. The
    // rating drops in a straight line: 0.4 of that fall gives 0.6, and three times it is held at
    // 0.
    constexpr double fallThatRatesZero = 0.15 * 44100.0 / 256.0;
    for (const double share : {0.0, 0.4, 3.0})
        EXPECT_NEAR(analyzer.analyze(core::Lane::Hat, decayingTone(share * fallThatRatesZero), hit),
                    std::max(1.0 - share, 0.0), 1e-3);

    // A loud level from 40 hops after the hit stands for the next stroke. It must not enter the
    // fit, which would otherwise see a sound that grows.
    auto withNextHit = decayingTone(0.4 * fallThatRatesZero);
    std::fill(withNextHit.begin() + hit + 110 * 40, withNextHit.end(), 1.0f);
    analyzer.setSensitivity(0.3f);
    // The tone alone rates 0.6; a sensitivity of 0.3 halves the distance to 1, giving 0.8.
    EXPECT_NEAR(analyzer.analyze(core::Lane::Hat, withNextHit, hit), 0.8, 1e-3);
    EXPECT_EQ(analyzer.analyze(core::Lane::Hat, test::noise(15000), hit), -1.0f);
}

TEST(HitAnalyzer, PicksTheModelForTheAvailableAudioWithoutAllocating)
{
    // The first model's gate stays below its threshold and the second's is far above, so the
    // result tells which one was used.
    const std::array models{ArticulationModel{.gate = {.base = 0.0}, .gateThreshold = 1.0f},
                            ArticulationModel{.gate = {.base = 9.0}, .value = {.base = 0.2}}};
    auto analyzer = preparedAnalyzer();
    // The analyzer gets a bare pointer, so the array has to outlive the calls below.
    analyzer.model = models.data();
    const auto tone = decayingTone(10.0);

    std::array<float, 3> ratings;
    {
        const test::AllocationGuard guard;
        ratings[0] = analyzer.alignToAttack(core::Lane::Hat, tone, hit);
        ratings[1] = analyzer.analyze(core::Lane::Hat, tone, hit);
        analyzer.setSensitivity(0.3f);
        ratings[2] = analyzer.analyze(core::Lane::Hat, tone, hit);
    }
    // Aligning rates with the first model, whose closed gate cuts 0.465 to a sixteenth. Analyzing
    // uses the second. As above, the sensitivity halves the distance to 1, from 0.428 to 0.214.
    EXPECT_FLOAT_EQ(ratings[0], 0.465f / 16);
    EXPECT_FLOAT_EQ(ratings[1], 0.572f);
    EXPECT_FLOAT_EQ(ratings[2], 0.786f);
    EXPECT_EQ(analyzer.analyze(core::Lane::Hat, test::Signal(15000), hit), -1.0f);
    // The three ratings above count one each; the silent signal was turned down before a model
    // ran.
    EXPECT_EQ(analyzer.modelEvaluations(), 3u);
}

TEST(ArticulationModel, TreesRouteMissingAndReorderedFeatures)
{
    const std::array features{1.0f, 1.5f, std::nanf("")};
    // A value equal to the threshold goes left, and 1.5 goes right. The NaN stands for a missing
    // feature and follows the flag of its node.
    EXPECT_EQ(stump(0, -1, 1).sum(features), -1.0);
    EXPECT_EQ(stump(1, -1, 1).sum(features), 1.0);
    EXPECT_EQ(stump(2, -1, 1, true).sum(features), -1.0);
    EXPECT_EQ(stump(2, -1, 1, false).sum(features), 1.0);

    // The order says which feature each position holds: position 1 is feature 50, here 1.5. The
    // tree goes right to 7, and the rating is capped at 1.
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
    // With the whole window after the hit, all 123 values are filled.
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
    // Features without a value are NaN, so that the trees can route them as missing.
    EXPECT_TRUE(std::isnan(v[9]) && std::isnan(v[77]));

    // 5000 samples, about 113 ms, fall short of the full window, so only the first 70 features
    // count. The view starts 100 samples before the hit, which shows that positions are relative
    // to the span.
    const auto cutShort = decayingTone(fall, hit + 5000);
    ASSERT_EQ(features.extract(std::span(cutShort).subspan(hit - 100), 100, v), 70);
    EXPECT_TRUE(std::isnan(v[64]) && std::isnan(v[69]));
}

/// A frame's spectrum straight from the definitions: a Hann-windowed 256-point DFT summed in double precision.
ArticulationFeatures::Spectrum spectrumByDefinition(std::span<const float> frame, double sampleRate)
{
    constexpr std::array edgesHz{300.0, 2000.0, 4000.0, 6000.0, 9000.0, 13000.0, 20000.0};
    // Keeps each logarithm finite, and the last division defined, when a band or the whole frame
    // is silent.
    constexpr double floor = 1e-12;
    ArticulationFeatures::Spectrum expected;
    double total = 0.0, moment = 0.0, logSum = 0.0, inBands = 0.0;
    int bandBins = 0;
    for (int bin = 0; bin <= 128; ++bin) {
        std::complex<double> sum;
        // The Hann window divides by 255, so both its ends are zero, while the transform divides
        // by 256. Mixing them up would exceed the tolerance of 1e-10.
        for (int n = 0; n < 256; ++n)
            sum += frame[n] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / 255.0)) *
                   std::polar(1.0, -2.0 * std::numbers::pi * bin * n / 256.0);
        const double power = std::norm(sum), hz = sampleRate * bin / 256.0;
        if (hz < edgesHz.front())
            continue;
        // Total and centroid take every bin from 300 Hz up. The bands and the flatness stop below
        // 20 kHz, so the sums are kept apart.
        total += power;
        moment += power * hz;
        if (hz < edgesHz.back()) {
            // A bin exactly on an edge belongs to the band above it: 2000 Hz would go to the
            // second.
            expected.bands[std::ranges::upper_bound(edgesHz, hz) - edgesHz.begin() - 1] += power;
            inBands += power;
            logSum += std::log(power + floor);
            ++bandBins;
        }
    }
    for (double& band : expected.bands)
        band = std::log(band + floor);
    expected.total = std::log(total + floor);
    expected.centroid = std::log(moment / (total + floor) + 1.0);
    // Geometric mean of the power over its plain mean: near 1 for an even spectrum, near 0 for a
    // single tone.
    expected.flatness = std::exp(logSum / bandBins) / (inBands / bandBins + floor);
    return expected;
}

TEST(ArticulationFeatures, SpectralFramesKeepDoublePrecision)
{
    // The trees split on thresholds learnt from these values, so a transform in single precision would move hits
    // from one side of a threshold to the other.
    ArticulationFeatures features;
    features.prepare(rate);
    const auto signal = test::noise(1000, 7);
    const auto frame = features.spectrumAt(signal, 500);
    ASSERT_TRUE(frame.has_value());

    // The frame is centred on its position, with 128 samples before it and 128 from it on.
    const auto expected = spectrumByDefinition(std::span(signal).subspan(500 - 128, 256), rate);
    for (std::size_t band = 0; band < expected.bands.size(); ++band)
        EXPECT_NEAR(frame->bands[band], expected.bands[band], 1e-10) << band;
    EXPECT_NEAR(frame->total, expected.total, 1e-10);
    EXPECT_NEAR(frame->centroid, expected.centroid, 1e-10);
    EXPECT_NEAR(frame->flatness, expected.flatness, 1e-10);

    // For the same reason 128 is the first position in 1000 samples that fits and 872 the last.
    EXPECT_FALSE(features.spectrumAt(signal, 127).has_value());
    EXPECT_TRUE(features.spectrumAt(signal, 128).has_value());
    EXPECT_TRUE(features.spectrumAt(signal, 1000 - 128).has_value());
    EXPECT_FALSE(features.spectrumAt(signal, 1000 - 127).has_value());
}

} // namespace
} // namespace bt6::dsp
