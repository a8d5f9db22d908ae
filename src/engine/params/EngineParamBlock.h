#pragma once

#include "core/Lane.h"
#include "engine/params/DuckParams.h"
#include "engine/params/LaneParams.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace bt6::engine {

/// The compiled parameters that belong to no lane's sound.
struct GlobalParams {
    DuckParams duck;
    float masterGain = 1.0f;
    bool publishHits = false; ///< to the other instances
    bool receiveDuck = false;
    bool receiveBleed = false;
    std::uint8_t duckGroup = 0;
    core::PerLane<bool> laneMute{};
    core::PerLane<bool> laneSolo{}; ///< only in kit mode
    bool original = false;
    core::PerLane<float> midiVelOffset{};
    bool midiTrigger = false;
    std::uint8_t midiChannel = 0; ///< 0 for any

    bool anySolo() const noexcept { return std::ranges::any_of(laneSolo, std::identity{}); }
    bool isAudible(std::size_t lane) const noexcept { return !laneMute[lane] && (laneSolo[lane] || !anySolo()); }
};

/// Every parameter as the audio thread needs it: flat, converted and self-contained.
struct EngineParamBlock : GlobalParams {
    core::PerLane<LaneParams> lanes;
};

} // namespace bt6::engine
