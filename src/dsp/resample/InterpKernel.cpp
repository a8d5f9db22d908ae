/*
 * Builds tables of windowed-sinc weights, one row per fractional position, and uses them to read a
 * signal between its samples. The two wider tables are built on first use and then shared. The
 * 16-tap one is built at program start for interpolateAt, which takes the nearest row instead of
 * computing weights.
 */
#include "dsp/resample/InterpKernel.h"

#include "dsp/math/Rounding.h"
#include "dsp/resample/WindowedSinc.h"

#include <algorithm>

namespace bt6::dsp {

InterpKernelTable::InterpKernelTable(int tapCount, Normalisation normalisation) : taps(tapCount), half(tapCount / 2)
{
    std::vector<double> precise(taps);
    coefficients.reserve((phaseCount + 1) * precise.size());
    // There is one row more than phaseCount because a fraction just below 1 rounds up to that last
    // row.
    for (int phase = 0; phase <= phaseCount; ++phase) {
        const double fraction = static_cast<double>(phase) / phaseCount;
        if (normalisation == Normalisation::BeforeRounding) {
            sincRow(precise, half, 1.0, fraction);
            coefficients.insert(coefficients.end(), precise.begin(), precise.end());
            continue;
        }
        double sum = 0.0;
        for (int tap = 0; tap < taps; ++tap) {
            const auto coefficient = static_cast<float>(windowedSinc(tap - half + 1 - fraction, half, 1.0));
            coefficients.push_back(coefficient);
            sum += coefficient;
        }
        // The sum is of the rounded floats, so dividing by it brings the stored row to 1 within
        // float precision, and a constant signal keeps its level.
        const auto rowSum = static_cast<float>(sum);
        std::for_each(coefficients.end() - taps, coefficients.end(), [rowSum](float& value) { value /= rowSum; });
    }
}

const InterpKernelTable& interpKernel(bool wide)
{
    if (wide) {
        static const InterpKernelTable wideTable(64, InterpKernelTable::Normalisation::AfterRounding);
        return wideTable;
    }
    static const InterpKernelTable narrowTable(32, InterpKernelTable::Normalisation::AfterRounding);
    return narrowTable;
}

const InterpKernelTable kInterpKernel(16);

float interpolateAt(std::span<const float> samples, double position) noexcept
{
    if (samples.empty())
        return 0.0f;

    const std::ptrdiff_t last = std::ssize(samples) - 1;
    // NaN fails the comparison and so reads the first sample, as negative positions do.
    position = position > 0.0 ? std::min(position, static_cast<double>(last)) : 0.0;
    const auto whole = static_cast<std::ptrdiff_t>(position);
    const double fraction = position - static_cast<double>(whole);
    if (fraction == 0.0)
        return samples[whole];

    double sum = 0.0;
    // With 16 taps, position 10.25 weighs samples 3 to 18; past either end the edge sample
    // repeats.
    std::ptrdiff_t index = whole - kInterpKernel.half + 1;
    for (const double weight : kInterpKernel.row(roundHalfUp(fraction * InterpKernelTable::phaseCount)))
        sum += weight * samples[std::clamp<std::ptrdiff_t>(index++, 0, last)];
    return static_cast<float>(sum);
}

} // namespace bt6::dsp
