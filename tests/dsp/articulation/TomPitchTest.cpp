/*
 * Tests the pitch measurement of toms on tones and decaying strokes made from formulas. It starts
 * with the choice between a peak and its fundamental, then adds louder head modes, audio that
 * gives no pitch, and a second drum in a band to be left out. The later tests demand that prepared
 * tables give exactly the numbers of the plain formulas, both on their own and through a whole
 * measurement. The last one follows how hits build up an agreed pitch.
 */
#include "dsp/articulation/TomPitch.h"

#include "core/Lane.h"
#include "dsp/articulation/HitAnalyzer.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>

namespace bt6::dsp {
namespace {

constexpr double rate = 44100.0;

test::Signal twoTones(double hz, double otherHz, float otherPower)
{
    auto sum = test::sine(6000, hz, rate);
    // Power goes with the square of amplitude, so the root turns the wanted power share into a
    // level.
    std::ranges::transform(sum, test::sine(6000, otherHz, rate, std::sqrt(otherPower)), sum.begin(), std::plus{});
    return sum;
}

TEST(TomPitch, PrefersAFundamentalThatIsNearlyAsStrong)
{
    // With 240 Hz as the stronger tone, 80 Hz wins at 0.7 and 0.5 of its power but not at 0.1. For
    // 66 Hz the answer is 68, the lowest pitch on the grid.
    const struct {
        double hz, otherHz;
        float otherPower, expected;
    } cases[]{{100, 0, 0, 100},      {240, 80, 0.7f, 80},   {240, 80, 0.5f, 80}, {240, 80, 0.1f, 240},
              {200, 100, 0.6f, 100}, {200, 100, 0.4f, 100}, {198, 66, 0.7f, 68}, {146, 72, 0.9f, 146}};
    for (const auto& [hz, otherHz, otherPower, expected] : cases)
        EXPECT_EQ(measureTomPitch(twoTones(hz, otherHz, otherPower), 0, rate, 5000), expected) << hz;
}

/// A tom struck near its rim: under its pitch rings a louder head mode that fades sooner.
test::Signal struckTom(double hz, double modeRatio, double modeAmplitude)
{
    // Both parts fall exponentially, the mode about three times as fast. A mode 2.5 times as loud
    // meets the pitch only after ln(2.5) / (1 / 0.08 - 1 / 0.25), about 0.108 s, which is later
    // than the full window of 94 ms.
    constexpr double seconds = 0.3, pitchDecaySeconds = 0.25, modeDecaySeconds = 0.08;
    test::Signal tom(static_cast<std::size_t>(seconds * rate));
    for (std::size_t n = 0; n < tom.size(); ++n) {
        const double t = static_cast<double>(n) / rate;
        const auto ring = [t](double ringHz, double decaySeconds) {
            return std::exp(-t / decaySeconds) * std::sin(2.0 * std::numbers::pi * ringHz * t);
        };
        tom[n] = static_cast<float>(
            0.3 * (ring(hz, pitchDecaySeconds) + modeAmplitude * ring(hz * modeRatio, modeDecaySeconds)));
    }
    return tom;
}

TEST(TomPitch, HearsEachTomsPitchUnderALouderHeadMode)
{
    // Listed from low to high, because the check at the end expects the measured pitches in the
    // same order.
    const struct {
        double hz, modeRatio, modeAmplitude;
    } toms[]{{66, 3.0, 1.6}, {80, 2.2, 2.5}, {112, 1.59, 0.5}, {150, 2.14, 0.3}};
    constexpr double lowestGridHz = 68.0;
    HitAnalyzer analyzer;
    analyzer.prepare(rate);
    // The first play measures as soon as the short window has passed; the track map waits for the full one.
    for (const auto window : {analyzer.windowFor(core::Lane::Toms), HitAnalyzer::lengthFor(rate, core::Lane::Toms)}) {
        std::vector<float> measured;
        for (const auto& [hz, modeRatio, modeAmplitude] : toms) {
            const auto tom = struckTom(hz, modeRatio, modeAmplitude);
            measured.push_back(analyzer.analyze(core::Lane::Toms, std::span(tom).first(window), 0));
            // The 66 Hz tom lies under the grid, so it is compared with 68.
            EXPECT_NEAR(measured.back(), std::max(hz, lowestGridHz), 8.0) << hz << " Hz over " << window << " samples";
        }
        // Each reading may be 8 Hz off, but two toms must not change places.
        EXPECT_TRUE(std::ranges::is_sorted(measured)) << window;
    }
}

TEST(TomPitch, IsZeroWithoutAClearPitchOrEnoughAudio)
{
    const auto tone = test::sine(4000, 100.0, rate);
    // Too short a stretch gives no pitch, even with more audio behind it.
    EXPECT_EQ(measureTomPitch(tone, 0, rate, 255), 0.0f);
    // The measurement starts 12 ms after the hit, 529 samples here. Adding 3472 gives 4001, one
    // more than the tone has.
    EXPECT_EQ(measureTomPitch(tone, 0, rate, 4000 - 528), 0.0f);
    EXPECT_EQ(measureTomPitch(test::Signal(4000), 0, rate, 3000), 0.0f);
    // A clear tone far above the pitches of toms does not count as one.
    EXPECT_EQ(measureTomPitch(test::sine(4000, 5000.0, rate), 0, rate, 3000), 0.0f);
}

TEST(TomPitch, HearsATomBesideALouderDrum)
{
    // The louder 90 Hz lies in the band from 80 to 101 Hz that is left out, so the pitch comes
    // from the tone at 180 Hz. The powers keep their ratio of 0.1, which lets a caller judge how
    // much weaker it is.
    const auto result = measureTomPitchOutside(twoTones(90, 180, 0.1f), 0, rate, 5000, 80.0f, 101.0f);
    EXPECT_EQ(result.pitch, 180.0f);
    EXPECT_NEAR(result.outPeakPower / result.inBandPower, 0.1f, 0.01f);
}

TEST(TomPitchTables, HoldThePlainFormulasWeights)
{
    for (const double tableRate : {44100.0, 96000.0}) {
        // At 44.1 kHz the delay is 529 samples, so these are 2116 and 3174.
        const int shortest = tomPitchDelay(tableRate) * 4, longest = shortest * 3 / 2;
        // The refinement starts 46 ms after the hit, the first pass 12 ms after it.
        const int skipped = static_cast<int>(0.046 * tableRate + 0.5) - tomPitchDelay(tableRate);
        TomPitchTables tables;
        tables.prepare(tableRate, std::array{shortest, longest}, longest);
        ASSERT_EQ(tables.rate(), tableRate);
        // Bins are 2 Hz apart from 68 Hz at bin 0, so bin 130 is 328 Hz.
        for (int bin = TomPitchTables::firstCoefficientBin; bin <= 130; ++bin)
            ASSERT_EQ(tables.coefficient(bin), 2.0 * std::cos(2.0 * std::numbers::pi * (68.0 + 2.0 * bin) / tableRate))
                << bin;
        // Made ahead, then in the room for one more, then again in its place, then once more made ahead.
        for (const int length : {shortest, longest, shortest + 1, longest - 1, shortest}) {
            // Both windows are read before the next length is asked for, since a length that was
            // not made ahead takes the place of the one before it.
            const auto first = tables.window(length);
            const auto refinement = tables.refinementWindow(length - skipped);
            ASSERT_EQ(std::ssize(first), length);
            ASSERT_EQ(std::ssize(refinement), length - skipped);
            // The first window is held in single precision and the refinement in double. Exact
            // equality is asked for, as a rounding difference would change the measured powers.
            for (int j = 0; j < length; ++j)
                ASSERT_EQ(first[j], static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * j / (length - 1))))
                    << tableRate << " Hz, " << length << " samples, " << j;
            for (int j = 0; j < length - skipped; ++j)
                ASSERT_EQ(refinement[j], 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * j / (length - skipped - 1)))
                    << tableRate << " Hz, " << length - skipped << " samples, " << j;
        }
        // Beyond the longest prepared length there is an empty window, which a caller has to
        // notice before using it.
        EXPECT_TRUE(tables.window(longest + 1).empty());
    }
}

// A tom lane measures with tables and the track map and the hit editor without: they must agree to the bit.
TEST(TomPitch, MeasuresTheSameWithTablesAsWithout)
{
    HitAnalyzer analyzer;
    analyzer.prepare(rate);
    analyzer.prepareTomPitchTables();
    auto& tables = analyzer.tomPitchTables();
    // A tom struck while another still rings, measured over the lengths made ahead, one between and one beyond.
    auto toms = struckTom(90, 2.2, 1.2);
    const auto second = struckTom(120, 1.6, 0.8);
    // About 91 ms after the first stroke, while that one still rings.
    const std::size_t struck = 4000;
    // Room is made for the whole second stroke; the part past the end of the first is filled with
    // zeros before the two are added.
    toms.resize(struck + second.size());
    std::ranges::transform(std::span(toms).subspan(struck), second, toms.begin() + struck, std::plus{});
    // The analyzer's windows count from the hit, while the measurement takes the length after its
    // delay. The longest is 4145 - 529 = 3616.
    const auto shortest = analyzer.windowFor(core::Lane::Toms) - tomPitchDelay(rate);
    const auto longest = HitAnalyzer::lengthFor(rate, core::Lane::Toms) - tomPitchDelay(rate);
    // The first band is empty and leaves nothing out; the second hides the 120 Hz of the new
    // stroke.
    const struct {
        float lowHz, highHz;
    } bands[]{{0, 0}, {110, 130}};
    for (const auto length : {shortest, longest, (shortest + longest) / 2, longest + 1})
        for (const auto& [lowHz, highHz] : bands) {
            const auto n = static_cast<int>(length);
            const auto plain = measureTomPitchOutside(toms, struck, rate, n, lowHz, highHz);
            const auto tabled = measureTomPitchOutside(toms, struck, rate, n, lowHz, highHz, tables);
            // Without this, two measurements that both found nothing would agree and prove little.
            EXPECT_GT(plain.pitch, 0.0f) << length;
            // Comparing bits is stricter than comparing floats, which would take 0.0 and -0.0 as
            // equal.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(tabled.pitch), std::bit_cast<std::uint32_t>(plain.pitch)) << length;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(tabled.inBandPower), std::bit_cast<std::uint32_t>(plain.inBandPower))
                << length;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(tabled.outPeakPower),
                      std::bit_cast<std::uint32_t>(plain.outPeakPower))
                << length;
        }
}

TEST(TomPitchHistory, AgreesWhenHalfTheHitsShareTheCompanionsPitch)
{
    TomPitchHistory history;
    // Adds the same pair as often as asked and then updates, so that the value returned takes in
    // the new hits.
    const auto agreedAfter = [&](float pitch, float companion, int times = 1) {
        for (; times > 0; --times)
            history.add(pitch, companion);
        history.update();
        return history.agreed();
    };
    agreedAfter(102, 99);
    // One match among two hits is not enough yet; the next line makes it two of three.
    EXPECT_EQ(agreedAfter(100, 100), 0.0f);
    EXPECT_EQ(agreedAfter(101, 101), 101.0f);
    // Hits without a pitch on either side are passed over and leave the agreement as it was.
    EXPECT_EQ(agreedAfter(0, 0, 3), 101.0f);
    // A tom pitch without one from its companion does count, and against the agreement.
    EXPECT_EQ(agreedAfter(150, 0), 0.0f);
    EXPECT_EQ(agreedAfter(150, 80, 16), 0.0f);
    // Among all 28 hits with a pitch these eight would be less than a third. They make up half
    // only because older hits have dropped out.
    EXPECT_EQ(agreedAfter(150, 150, 8), 150.0f);
}

} // namespace
} // namespace bt6::dsp
