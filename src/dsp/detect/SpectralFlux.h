#pragma once

#include "dsp/math/Fft.h"

namespace bt6::dsp {

/// Measures how the spectrum changes from one Hann-windowed frame to the next. Only `prepare` allocates.
///
/// A reset or a silent frame only marks the magnitudes as +0: the next frame is measured against +0 without them being
/// zeroed, and `magnitudesOfLastFrame` zeroes them only if it is asked.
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
    std::span<const float> magnitudesOfLastFrame() const noexcept
    {
        if (magnitudesStale)
            zeroStaleMagnitudes();
        return magnitudes;
    }
    /// True when every magnitude of the last frame is +0, as after silence.
    bool lastFrameSilent() const noexcept { return magnitudesZero; }

private:
    void zeroStaleMagnitudes() const noexcept;

    Fft fft;
    std::vector<float> window;
    std::vector<float> windowed;
    std::vector<Fft::Bin> spectrum;
    /// A read zeroes stale magnitudes in place: mutable, as they are +0 to every reader either way.
    mutable std::vector<float> magnitudes;
    bool magnitudesZero = true;
    /// With `magnitudesZero`: `magnitudes` may still hold those of a frame before the silence.
    mutable bool magnitudesStale = false;
};

} // namespace bt6::dsp
