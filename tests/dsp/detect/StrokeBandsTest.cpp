/*
 * Holds the multi-band energy measurement to a plain reference that runs one filter per band over
 * the same window. Each case in a table gives a rate, a window, an onset and a span; both sides
 * measure it, and their four sums per band must agree to the last bit. Since float addition
 * depends on its order, a faster way of measuring has to keep the reference's order of operations
 * to pass.
 */
#include "dsp/detect/spectral/StrokeBands.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace bt6::dsp {
namespace {

/// Each band on its own: a band-pass of Q 1 that settles over the `span` before the measured samples, then sums the
/// squares of its output sample by sample, as the candidates' thresholds were set on; over the half of either span
/// nearest the onset as well.
StrokeBands::Measure measuredBandByBand(float rate, std::span<const float> window, int onset, int span)
{
    constexpr std::array centresHz{60.0, 150.0, 400.0, 1000.0, 2500.0, 6300.0};
    const int size = static_cast<int>(window.size());
    StrokeBands::Measure measure;
    for (int band = 0; band < StrokeBands::bandCount; ++band) {
        // The cap matters at low rates: at 8 kHz the 6300 Hz centre lies above the Nyquist
        // frequency of 4000 Hz.
        Tdf2Biquad filter{bandPassCoeffs(rate, std::min(centresHz[band], maxFilterFreqShare * rate), 1.0)};
        // Clamping both ends keeps odd onsets inside the window. With 2303 samples and a span of
        // 882, onset 2400 runs from 636 to 2302 and adds nothing after the onset, while onset -5
        // runs from 0 to 876 and adds nothing before it.
        for (int i = std::clamp(onset - 2 * span, 0, size); i < std::clamp(onset + span, 0, size); ++i) {
            const float y = filter.tick(window[i]);
            if (i >= onset - span)
                (i < onset ? measure.before : measure.after)[band] += y * y;
            // The half is rounded down: a span of 7 at onset 801 takes 798 to 800 as near before
            // and 801 to 803 as near after.
            if (i >= onset - span / 2 && i < onset + span / 2)
                (i < onset ? measure.beforeNear : measure.afterNear)[band] += y * y;
        }
    }
    return measure;
}

TEST(StrokeBands, MeasuresEachBandAsItsFilterAloneWould)
{
    struct Case {
        const char* what;
        float rate;
        test::Signal window;
        int onset;
        int span;
    };
    const test::Signal noise = test::noise(2303, 7);
    const test::Signal struck = test::delayed(test::decayingNoise(1500, 3), 800);
    // Squares of samples around 1e-20 fall below the least normal float, about 1.2e-38, so both
    // sides must treat subnormals alike.
    const test::Signal quiet = test::noise(2303, 9, 1e-20f);
    const Case cases[]{
        {"mid-window", 44100.0f, noise, 1800, 882},
        {"a stroke's onset", 44100.0f, struck, 800, 882},
        {"too near the start to settle", 44100.0f, struck, 500, 882},
        {"at the start", 44100.0f, noise, 0, 882},
        {"at the last sample", 44100.0f, noise, 2302, 882},
        {"past the end", 44100.0f, noise, 2400, 882},
        {"before the start", 44100.0f, noise, -5, 882},
        {"a span longer than the window", 44100.0f, noise, 1200, 3000},
        {"an odd span", 44100.0f, struck, 801, 7},
        {"at 96 kHz", 96000.0f, struck, 800, 1920},
        {"at 8 kHz, where the top band is capped", 8000.0f, noise, 1000, 160},
        {"near the least normal level", 44100.0f, quiet, 1500, 882},
        {"negative zeros", 44100.0f, test::Signal(2303, -0.0f), 1200, 882},
    };
    for (const auto& [what, rate, window, onset, span] : cases) {
        StrokeBands bands;
        bands.prepare(rate);
        const auto measured = bands.measure(window, onset, span);
        const auto expected = measuredBandByBand(rate, window, onset, span);
        for (int band = 0; band < StrokeBands::bandCount; ++band) {
            // Comparing bits tells 0.0 from -0.0, which compare equal as floats.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(measured.before[band]),
                      std::bit_cast<std::uint32_t>(expected.before[band]))
                << what << ", band " << band;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(measured.after[band]),
                      std::bit_cast<std::uint32_t>(expected.after[band]))
                << what << ", band " << band;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(measured.beforeNear[band]),
                      std::bit_cast<std::uint32_t>(expected.beforeNear[band]))
                << what << ", band " << band;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(measured.afterNear[band]),
                      std::bit_cast<std::uint32_t>(expected.afterNear[band]))
                << what << ", band " << band;
        }
    }
}

} // namespace
} // namespace bt6::dsp
