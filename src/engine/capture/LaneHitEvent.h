#pragma once

#include "engine/hits/HitRecord.h"

#include <cstdint>

namespace bt6::engine {

/// What a lane played for a hit on the host's timeline, so that the track map can replay it elsewhere.
struct LaneHitEvent {
    std::int64_t triggerPosition = 0; ///< where the sample started
    int sample = 0;                   ///< 0 when the hit was left to the stack slots
    float fraction = 0.0f;
    float matchQuality = 0.0f;
    int startTrim = 0;
    std::int64_t hitPosition = -1;
    std::int64_t instrumentId = 0; ///< counts the lane's installations
    float velocity = 0.0f;
    HitOrigin origin = HitOrigin::Live;
    bool levelFromRms = false;
    std::int16_t articulation = 0;
    float level = 0.0f;
    float rawLevel = 0.0f;
    float openness = -1.0f;         ///< measured on this hit
    float fallbackOpenness = -1.0f; ///< in force when the hit was made
    std::int64_t windowStart = -1;
    std::int64_t instrumentGeneration = 0; ///< counts the changes of the lane's detection settings
    std::int64_t opennessPosition = -1;    ///< for planned hits: the map hit that `opennessValue` belongs to
    float opennessValue = -1.0f;
};

/// The articulation measured at a hit that the user added.
struct OpennessResult {
    std::uint32_t editId = 0;
    std::uint8_t lane = 0;
    std::int64_t position = 0;
    float value = -1.0f;
};

/// A hit of the kit map that turned out to be another drum's bleed.
struct SuppressionMark {
    std::int64_t position = 0;
    std::uint8_t lane = 0;
};

} // namespace bt6::engine
