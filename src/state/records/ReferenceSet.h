#pragma once

#include "core/Lane.h"
#include "state/records/ChunkExtension.h"

#include <algorithm>
#include <cmath>

namespace bt6::state {

/// The hit that the track map compares a lane's other hits with.
struct ReferenceHit {
    static constexpr std::size_t minSpectrumLength = 2304;
    static constexpr std::size_t maxSpectrumLength = 12288;

    std::uint8_t lane = 0;
    std::int64_t position = 0; ///< samples
    std::int32_t value = 0;
    float strength = 0.0f;
    std::int32_t analysisRate = 0;
    std::uint8_t mode = 0;
    std::vector<float> spectrum;

    bool isValid() const noexcept
    {
        return core::isLane(lane) && position >= 0 && analysisRate >= 8000 && analysisRate <= 768000 && mode <= 2 &&
               std::isfinite(strength) && strength >= 0.0f && spectrum.size() >= minSpectrumLength &&
               spectrum.size() <= maxSpectrumLength &&
               std::ranges::all_of(spectrum, [](float sample) { return std::isfinite(sample); });
    }

    bool operator==(const ReferenceHit&) const = default;
};

/// The first valid hit of each lane is saved.
struct ReferenceSet {
    std::vector<ReferenceHit> hits;
    ChunkExtension extension;

    bool operator==(const ReferenceSet&) const = default;
};

} // namespace bt6::state
