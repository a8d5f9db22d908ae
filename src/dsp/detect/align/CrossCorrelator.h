#pragma once

#include "dsp/math/Fft.h"

namespace bt6::detect {

/// Finds the small lag at which two signals, already lined up at their onsets, are most alike.
/// Only `configure` allocates.
class CrossCorrelator {
public:
    struct Peak {
        int lag = 0; ///< positive when the hit comes later than the reference
        float fraction = 0.0f;
        float strength = 0.0f; ///< 0..1
    };

    void configure(int sampleRate);

    /// Searches about 2 ms either way. With `nearestPeak` a best lag at that limit is followed up its peak, as far as
    /// 12.5 ms; it never moves to another peak. Signals are cut at 16384 samples.
    Peak crossCorrelate(std::span<const float> hit, std::span<const float> reference, bool nearestPeak) noexcept;

private:
    /// Leaves the spectra of both signals without their means in the transforms' frequency buffers. Returns the
    /// product of the energies of those.
    double transformBoth(std::span<const float> hit, std::span<const float> reference) noexcept;

    /// The correlation at a lag, scaled as the inverse transform would scale it.
    float valueAt(int lag) const noexcept
    {
        const auto unscaled = hitFft.timeBuffer();
        return unscaled[lag < 0 ? std::ssize(unscaled) + lag : lag] * hitFft.inverseScale();
    }
    int highestLag(int range) const noexcept;
    /// Goes outwards from the lag while the correlation rises, no further than the range.
    int peakTopFrom(int lag, int range) const noexcept;
    float fractionAt(int lag) const noexcept;

    int narrowRange = 0;
    int wideRange = 0;
    /// The hit's transform also carries the product of the spectra back, so nothing is copied between them.
    dsp::Fft hitFft;
    dsp::Fft referenceFft;
};

} // namespace bt6::detect
