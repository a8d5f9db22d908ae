#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace bt6::map {

/// One column of a lane's overview: a hop of the analysis signal.
struct FeatureColumn {
    enum Mark : std::uint8_t {
        Candidate = 0x01,       ///< the `candidate...` fields are set
        Masked = 0x02,          ///< a drum model decided on the hits here, not the onset strength
        Forced = 0x04,          ///< a sound begins after digital silence
        StrongNeighbour = 0x08, ///< it rises over the recent level
        PrePeak = 0x10,         ///< the level tests were armed
        Quiet = 0x20,           ///< it rises over the level's history
        OtherDrum = 0x40,       ///< it adds its energy where another drum sounds, not where the lane's strokes do
    };

    float novelty = 0.0f; ///< the onset strength
    float level = 0.0f;   ///< the peak
    float rms = 0.0f;
    float candidateValue = 0.0f;       ///< the level of a drum model's candidate
    std::uint16_t candidateDetail = 0; ///< its confidence
    std::uint8_t candidateOffset = 0;  ///< its place in the column
    std::uint8_t marks = 0;

    bool operator==(const FeatureColumn&) const = default;
};

/// The peak of each sixteenth of a column, with 65535 for full scale.
using FinePeaks = std::array<std::uint16_t, 16>;

constexpr std::uint16_t quantizeUnit(float value) noexcept
{
    return value > 0.0f ? static_cast<std::uint16_t>(std::min(value, 1.0f) * 65535.0f + 0.5f) : std::uint16_t{0};
}

constexpr FinePeaks quantizeBands(const std::array<float, 16>& peaks) noexcept
{
    FinePeaks quantized{};
    std::ranges::transform(peaks, quantized.begin(), quantizeUnit);
    return quantized;
}

} // namespace bt6::map
