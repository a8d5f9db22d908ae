#pragma once

#include "dsp/math/Fft.h"

namespace bt6::dsp {

/// Measures how the spectrum changes from one Hann-windowed frame to the next. Only `prepare` allocates.
class SpectralFlux {
public:
    struct Change {
        float flux = 0.0f;                 ///< the sum of all rises in magnitude
        float highFrequencyContent = 0.0f; ///< the sum of the magnitudes, each weighted by its bin number + 1
    };

    /// For frames of 2^order samples. See `hann` for the period.
    void prepare(unsigned order, int windowPeriod);

    /// The next frame is compared with silence.
    void reset() noexcept;

    /// `knownSilent`: the frame is known to be +0.
    Change push(std::span<const float> frame, bool knownSilent = false) noexcept;

    /// The magnitudes of the last frame, one for each bin from 0 Hz to half the rate; all 0 after silence.
    std::span<const float> magnitudesOfLastFrame() const noexcept { return magnitudes; }
    /// True when every magnitude of the last frame is +0, as after silence.
    bool lastFrameSilent() const noexcept { return magnitudesZero; }

private:
    Fft fft;
    std::vector<float> window;
    std::vector<float> windowed;
    std::vector<Fft::Bin> spectrum;
    std::vector<float> magnitudes;
    bool magnitudesZero = true;
};

} // namespace bt6::dsp
