#pragma once

#include "dsp/stretch/Complex.h"
#include "dsp/stretch/SplitFft.h"

#include <span>

namespace bt6::dsp {

/// A real transform of N samples to N / 2 bands, band k centred on (k + 0.5) / N cycles per sample. Unlike the usual
/// bins these are all alike: there is none at DC or at Nyquist. Unscaled, so `inverse` after `forward` gives N times
/// the input.
class ShiftedRealFft {
public:
    /// Allocates. Half the size must suit `SplitFft`.
    void resize(std::size_t size);

    void forward(std::span<const float> samples, std::span<Complex> bands) noexcept;
    void inverse(std::span<const Complex> bands, std::span<float> samples) noexcept;

private:
    SplitFft fft;
    /// The even samples as real parts and the odd ones as imaginary parts.
    SplitComplex packed;
    /// Turns the packed samples by the half bin.
    std::vector<Complex> shifts;
    /// Puts the odd samples' spectrum in its place beside the even samples'.
    std::vector<Complex> twiddles;
};

} // namespace bt6::dsp
