#pragma once

#include "map/hits/Timeline.h"

#include <compare>

namespace bt6::map {

/// Where the parts of a hit spectrum lie.
namespace spectrumLayout {
inline constexpr std::size_t wideBins = 1025; ///< magnitudes of the first 24 ms, at unit length
inline constexpr std::size_t lowBins = 186;   ///< roots of the magnitudes below 1 kHz of the first 64 ms, likewise
inline constexpr std::size_t embeddingSize = 96;
inline constexpr std::size_t classCount = 7;
inline constexpr std::size_t blockSize = embeddingSize + classCount; ///< an embedding, then class probabilities
inline constexpr std::size_t blockCount = 5;
inline constexpr std::size_t firstBlock = wideBins + lowBins;
} // namespace spectrumLayout

/// The description of one hit by which similar hits are found.
inline constexpr std::size_t hitSpectrumLength =
    spectrumLayout::firstBlock + spectrumLayout::blockCount * spectrumLayout::blockSize;
using HitSpectrum = std::array<float, hitSpectrumLength>;

struct HitSpectrumKey {
    std::uint8_t lane = 0;
    MapKind map = MapKind::Track;
    std::int64_t position = 0;
    std::int64_t windowStart = 0; ///< the onset, from which the spectrum is taken
    int rate = 0;

    auto operator<=>(const HitSpectrumKey&) const = default;
};

struct HitSpectrumRequest {
    HitSpectrumKey key;
    int hitOffset = 0; ///< of the window start in `samples`

    /// Mono, from 80 ms before the window start to 200.2 ms after it, and a millisecond more on either side for the
    /// resampler.
    std::span<const float> samples;
};

} // namespace bt6::map
