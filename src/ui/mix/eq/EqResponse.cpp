/*
 * Computes the decibel curve of an EQ from filter coefficients: design() sets up the filters for
 * one sample rate, and bandDb() evaluates them at a given frequency using that same rate.
 */
#include "ui/mix/eq/EqResponse.h"

#include "dsp/math/Decibels.h"

#include <complex>
#include <numbers>

namespace bt6::ui::mix {

void EqResponse::design(const EqBands& bands, double sampleRate) noexcept
{
    rate = sampleRate;
    filters.setSampleRate(rate);
    dsp::EqSettings settings{true, bands};
    filters.configure(settings);
}

double EqResponse::bandDb(int band, double hz) const noexcept
{
    // Far below any plot, but finite at the centre of a notch.
    constexpr double floorDb = -200.0;

    if (!isBandActive(band))
        return 0.0;
    const auto& c = filters.coeffsOf(static_cast<std::size_t>(band));
    // One sample of delay, z^-1, at this frequency; the gain is the numerator's magnitude over the
    // denominator's.
    const auto delay = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
    const auto quadratic = [delay](double c0, double c1, double c2) { return std::abs(c0 + delay * (c1 + delay * c2)); };
    return dsp::gainToDb(quadratic(c.b0, c.b1, c.b2) / quadratic(1.0, c.a1, c.a2), floorDb);
}

double EqResponse::responseDb(double hz) const noexcept
{
    // Gains of filters in series multiply, so their decibels add.
    double db = 0.0;
    for (int band = 0; band < eqBandCount; ++band)
        db += bandDb(band, hz);
    return db;
}

} // namespace bt6::ui::mix
