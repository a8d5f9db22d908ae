/*
 * Windows a frame, transforms it and keeps the bins in a buffer reused from frame to frame, from
 * which band energies are then read, so `analyse` must run before `logEnergy`.
 */
#include "models/kernels/PowerSpectrum.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace bt6::kitsense {

PowerSpectrum::PowerSpectrum(int frameSize)
    : fft(static_cast<unsigned>(std::countr_zero(static_cast<unsigned>(frameSize)))), windowed(fft.size()),
      spectrum(fft.bins())
{}

void PowerSpectrum::analyse(const float* frame, const float* window) noexcept
{
    std::transform(frame, frame + windowed.size(), window, windowed.begin(), std::multiplies<>());
    fft.forward(windowed, spectrum);
}

float PowerSpectrum::logEnergy(int firstBin, std::span<const float> weights) const noexcept
{
    // Starting above zero keeps the logarithm finite: a silent band gives -8.
    double energy = 1e-8;
    for (const auto* bin = spectrum.data() + firstBin; const float weight : weights) {
        energy += double{weight} * (bin->real() * bin->real() + bin->imag() * bin->imag());
        ++bin;
    }
    return static_cast<float>(std::log10(energy));
}

} // namespace bt6::kitsense
