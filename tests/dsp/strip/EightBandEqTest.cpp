/*
 * Runs sines through the equaliser and compares the amplitude left at the probe frequency with an
 * expected linear gain. The helper sets the rate, then a single band; other tests check the limits
 * written back into the caller's settings and a rate change after configuring.
 */
#include "dsp/strip/EightBandEq.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bt6::dsp {
namespace {

constexpr double rate = 48000.0;

EightBandEq eqWith(const EqBand& band)
{
    EightBandEq eq;
    eq.setSampleRate(rate);
    EqSettings settings{.on = true};
    settings.bands[4] = band;
    eq.configure(settings);
    return eq;
}

TEST(EightBandEq, EachBandTypeHasItsTextbookResponse)
{
    using enum EqBandType;
    const struct {
        EqBandType type;
        // Gains are linear: 12 dB is 3.981, the shelves' 6 dB midpoint is 1.995, and a low cut a
        // decade below its corner leaves 0.01.
        double probeHz, gain;
    } cases[] = {
        {Bell, 1000, 3.981},    {Bell, 30, 1},       {LowShelf, 30, 3.981},    {LowShelf, 1000, 1.995},
        {LowShelf, 15000, 1},   {HighShelf, 30, 1},  {HighShelf, 1000, 1.995}, {HighShelf, 15000, 3.981},
        {LowCut, 1000, 0.7071}, {LowCut, 100, 0.01}, {HighCut, 1000, 0.7071},  {HighCut, 30, 1},
        {Notch, 1000, 0},       {Notch, 30, 1},
    };
    for (const auto& [type, probeHz, gain] : cases) {
        auto left = test::sine(48000, probeHz, rate), right = left;
        eqWith({true, type, 1000.0f, 12.0f, 0.70710677f}).process(left, right);
        // The fixed 0.001 gives the notch's zero gain some tolerance.
        EXPECT_NEAR(test::amplitudeAt(left, probeHz, rate), gain, 0.001 + 0.005 * gain) << int(type) << " " << probeHz;
        EXPECT_EQ(left, right);
    }
}

TEST(EightBandEq, ClampsTheCallersRecord)
{
    EightBandEq eq;
    eq.setSampleRate(32000.0);
    EqSettings settings;
    settings.bands[0] = {true, static_cast<EqBandType>(9), 30000.0f, 20.0f, 0.0f};
    eq.configure(settings);
    // The frequency limit follows the rate: 0.49 * 32000 = 15680 Hz.
    EXPECT_EQ(settings.bands[0], (EqBand{true, EqBandType::Bell, 15680.0f, 12.0f, 0.1f}));
}

TEST(EightBandEq, RedesignsForANewRate)
{
    auto eq = eqWith({true, EqBandType::Notch, 1000.0f, 0.0f, 1.0f});
    // Coefficients kept from 48 kHz would put the notch at 2000 Hz and let this sine through.
    eq.setSampleRate(96000.0);
    auto left = test::sine(48000, 1000.0, 96000.0), right = left;
    eq.process(left, right);
    EXPECT_LT(test::amplitudeAt(left, 1000.0, 96000.0), 0.001);
}

} // namespace
} // namespace bt6::dsp
