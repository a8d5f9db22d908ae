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
        /// How alike the attacks are, 0..1: the first 3 ms after the onsets, at the best lag within 0.75 ms. This is
        /// what tells the two polarities of a hit apart. Over the whole signals the body outweighs the attack, and
        /// half a cycle of a body above about 115 Hz (a snare's, a high tom's) fits within the 4 ms that the match's
        /// lags span, so the hit turned over finds a peak there too, as high or higher. Later in the attack two
        /// drums of a kind differ more than a hit and the same hit turned over.
        float nearStrength = 0.0f;
    };

    void configure(int sampleRate);

    /// Searches about 2 ms either way. With `nearestPeak` a best lag at that limit is followed up its peak, as far as
    /// 12.5 ms; it never moves to another peak. Signals are cut at 16384 samples.
    Peak crossCorrelate(std::span<const float> hit, std::span<const float> reference, bool nearestPeak) noexcept;

    /// How far either way the search looks for the best lag, short of following a peak.
    int lagRange() const noexcept { return narrowRange; }

    /// Whether the last `crossCorrelate` correlated its signals, rather than refusing an empty one.
    bool holdsCorrelation() const noexcept { return held.valid; }

    /// What `crossCorrelate` would give for the hit of the last call negated, all else the same, found without
    /// transforming again: the means, transforms, products and sums of a negated signal are its own negated, to the
    /// bit, except that an exact zero may come out with the other sign. No peak is found at a zero, so the result
    /// differs from a new correlation's at most in the sign of a zero fraction. Only while `holdsCorrelation()`.
    Peak negatedPeak() const noexcept { return held.valid ? peakOf(true) : Peak{}; }

private:
    std::size_t transformSize(std::size_t longest, int reach) const noexcept;
    /// Leaves the spectra of both signals without their means in the transforms' frequency buffers, at the size that
    /// their lengths and the lags that the search may read need. Returns the product of the energies of those.
    double transformBoth(std::span<const float> hit, std::span<const float> reference, int reach) noexcept;

    /// The correlation that the inverse transform left, and what finding its peak needs of the signals.
    struct Held {
        bool valid = false;
        bool nearestPeak = false;
        int reach = 0; ///< the largest lag that the shorter signal allows
        double norm = 0.0;
        float attackAlike = 0.0f;        ///< `Peak::nearStrength` of the hit
        float negatedAttackAlike = 0.0f; ///< and of the hit negated
    };

    /// Sets the held attack measures from the signals left in the time buffers.
    void measureAttacks(std::size_t hitLength, std::size_t referenceLength) noexcept;

    /// The peak of the held correlation, or of its negation.
    Peak peakOf(bool negated) const noexcept;

    /// The correlation at a lag, scaled as the inverse transform would scale it; negated, as it would be for the
    /// negated hit.
    float valueAt(int lag, bool negated) const noexcept
    {
        const auto unscaled = correlation();
        const float value = unscaled[lag < 0 ? std::ssize(unscaled) + lag : lag] * hitFft.inverseScale();
        return negated ? -value : value;
    }
    /// The unscaled correlation, one value a lag, negative lags from the end.
    std::span<const float> correlation() const noexcept
    {
        return referenceFft.frequencyBufferAsSamples().first(hitFft.size());
    }
    int highestLag(int range, bool negated) const noexcept;
    /// Goes outwards from the lag while the correlation rises, no further than the range.
    int peakTopFrom(int lag, int range, bool negated) const noexcept;
    float fractionAt(int lag, bool negated) const noexcept;

    Held held;
    int narrowRange = 0;
    int wideRange = 0;
    int attackLength = 0;
    int attackRange = 0;
    /// The hit's transform also carries the product of the spectra back, so nothing is copied between them, and the
    /// correlation comes out where the reference's spectrum was: the time buffers then hold only what was written
    /// into them.
    dsp::Fft hitFft;
    dsp::Fft referenceFft;
    std::size_t hitWritten = 0; ///< past this the hit's time buffer holds zeros, at every size
    std::size_t referenceWritten = 0;
};

} // namespace bt6::detect
