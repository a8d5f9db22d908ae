#pragma once

#include "dsp/math/Fft.h"

namespace bt6::kitsense {

/// The unscaled power spectrum of windowed frames, and log energies in bands of it. Allocates only when built.
class PowerSpectrum {
public:
    /// `frameSize` is a power of two.
    explicit PowerSpectrum(int frameSize);

    void analyse(const float* frame, const float* window) noexcept;

    /// log10(1e-8 + the weighted sum of the bins from `firstBin` on).
    float logEnergy(int firstBin, std::span<const float> weights) const noexcept;

private:
    dsp::Fft fft;
    std::vector<float> windowed;
    std::vector<dsp::Fft::Bin> spectrum;
};

} // namespace bt6::kitsense
