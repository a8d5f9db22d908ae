#pragma once

#include "dsp/detect/SpectralFlux.h"
#include "dsp/detect/align/OnsetContour.h"
#include "dsp/filter/Biquad.h"

#include <array>

namespace bt6::detect {

/// Estimates the onset of a buffer in three ways, each with a confidence of 0..1. Only `configure` allocates.
class OnsetEstimator {
public:
    /// Longer buffers are cut.
    static constexpr int lengthLimit = 16384;

    struct Estimate {
        int onset = 0;
        float confidence = 0.0f;
    };

    void configure(int sampleRate);

    /// From the contrast of the level before and after.
    Estimate envelopeOnset(std::span<const float> samples) noexcept;

    /// From that contrast in the lows, the mids and the highs.
    Estimate bandOnsets(std::span<const float> samples) noexcept;

    /// From the first large change of the spectrum. No confidence for a buffer of less than two frames.
    Estimate fluxOnset(std::span<const float> samples) noexcept;

    /// The three, weighted by their confidence.
    int combinedOnset(std::span<const float> samples) noexcept;

private:
    struct Band {
        std::vector<dsp::BiquadCoeffs> sections;
        float weight = 1.0f;
    };

    std::span<const float> filtered(std::span<const float> samples, const Band& band) noexcept;
    std::span<float> fluxCurve(std::span<const float> samples) noexcept;
    float median(std::span<const float> curve, int count) noexcept;
    float adaptiveThreshold(std::span<const float> curve, int length, int top) noexcept;
    float confidenceAt(std::span<const float> curve, int index, float withoutBackground) noexcept;

    int hop = 512;
    std::array<Band, 3> bands;
    OnsetContour contour;
    dsp::SpectralFlux spectrum;
    std::vector<float> derived; ///< a band's signal, or the flux curve
    std::vector<float> sorted;
};

} // namespace bt6::detect
