#pragma once

#include "dsp/articulation/HopEnvelope.h"

#include <array>
#include <cstdint>
#include <optional>

namespace bt6::dsp {

/// Describes a hi-hat hit for the articulation model: its decay, and its spectrum at fixed times.
///
/// The order of the features is what the trees were trained on. One thread at a time; nothing allocates.
class ArticulationFeatures {
public:
    /// The first 60 ms give the short set; 270 ms give the full one, which begins with it.
    static constexpr int shortCount = 70;
    static constexpr int fullCount = 123;
    static constexpr double shortSeconds = 0.06;
    static constexpr double fullSeconds = 0.27;

    using Vector = std::array<float, fullCount>;

    /// One frame of 256 samples. All but the flatness are natural logarithms.
    struct Spectrum {
        std::array<double, 6> bands{};
        double total = 0.0;
        double centroid = 0.0;
        double flatness = 0.0;
    };

    /// A rate of 0 or less counts as 44100.
    void prepare(double sampleRate) noexcept;

    /// Returns how many features were written: none when too little audio follows or it is silent. A feature that
    /// the audio cannot give is NaN.
    int extract(std::span<const float> samples, std::int64_t position, Vector& out) noexcept;

    /// Nothing when the frame reaches outside the samples.
    std::optional<Spectrum> spectrumAt(std::span<const float> samples, std::int64_t centre) const noexcept;

private:
    static constexpr int frameLength = 256;
    static constexpr int binCount = frameLength / 2 + 1;

    class Extraction;

    /// The power of each bin up to half the rate, from a 256-point transform in double precision.
    std::array<double, binCount> powerSpectrum(std::span<const float> frame) const noexcept;

    bool prepared = false;
    HopEnvelope envelope;
    int minLength = 0;
    int maxLength = 0;
    std::array<double, frameLength> window{};
    /// Twiddles: cos and sin of -2 pi i / 256.
    std::array<double, frameLength / 2> cosine{};
    std::array<double, frameLength / 2> sine{};
    std::array<double, binCount> binFrequency{};
    std::array<std::int16_t, frameLength> bitReverse{};
};

} // namespace bt6::dsp
