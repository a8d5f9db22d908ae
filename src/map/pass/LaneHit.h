#pragma once

#include "map/hits/Hit.h"

namespace bt6::map {

/// A hit as the detection pass works on it: detected or added, with the edits applied.
struct LaneHit {
    std::int64_t position = 0;
    std::int64_t sourcePosition = 0; ///< where it was detected or added; a move leaves it alone
    float velocity = 0.0f;
    float strength = 0.0f;
    bool added = false; ///< by the user
    std::uint8_t lane = 0;
    std::uint32_t captureSerial = 0;
    bool keep = false; ///< never dropped by the threshold
    bool removed = false;
    bool edited = false;
    int sampleOverride = 0;
    int optionValue = 0;
    float openness = Hit::notMeasured;
    std::int8_t articulation = -1;
    std::uint32_t editId = 0; ///< of the edit that added it
    float altVelocity = 0.0f;
    int onsetIndex = noOnset;
    Hit* source = nullptr; ///< in the map; null for an added hit

    std::int64_t windowStart(std::int64_t factor) const noexcept
    {
        return windowStartOf(sourcePosition, onsetIndex, factor);
    }
};

} // namespace bt6::map
