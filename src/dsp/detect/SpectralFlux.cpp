#include "dsp/detect/SpectralFlux.h"

#include "dsp/math/HannWindow.h"
#include "dsp/strip/BlockLevel.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace bt6::dsp {

void SpectralFlux::prepare(unsigned order, int windowPeriod)
{
    fft.init(order);
    window.resize(fft.size());
    for (int i = 0; i < std::ssize(window); ++i)
        window[i] = static_cast<float>(hann(i, windowPeriod));
    windowed.resize(fft.size());
    spectrum.resize(fft.bins());
    magnitudes.assign(fft.bins(), 0.0f);
    magnitudesZero = true;
}

void SpectralFlux::reset() noexcept
{
    std::ranges::fill(magnitudes, 0.0f);
    magnitudesZero = true;
}

SpectralFlux::Change SpectralFlux::push(std::span<const float> frame) noexcept
{
    // The spectrum of silence is zero in every bin, which neither rises nor weighs anything.
    if (isSilent(frame.first(window.size()))) {
        if (!std::exchange(magnitudesZero, true))
            std::ranges::fill(magnitudes, 0.0f);
        return {};
    }
    magnitudesZero = false;

    std::transform(window.begin(), window.end(), frame.begin(), windowed.begin(), std::multiplies{});
    fft.forward(windowed, spectrum);

    Change change;
    for (int bin = 0; bin < std::ssize(spectrum); ++bin) {
        const Fft::Bin value = spectrum[bin];
        const float magnitude = std::sqrt(value.real() * value.real() + value.imag() * value.imag());
        change.flux += magnitude - std::min(magnitude, magnitudes[bin]);
        change.highFrequencyContent += static_cast<float>(bin + 1) * magnitude;
        magnitudes[bin] = magnitude;
    }
    return change;
}

} // namespace bt6::dsp
