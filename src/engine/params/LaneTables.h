#pragma once

#include "engine/params/LaneParams.h"

#include <optional>

namespace bt6::engine {

/// A stack slot's fader and which hits it takes.
struct SlotWord {
    std::uint8_t levelPct = 100;
    std::uint8_t velLo = 0;
    std::uint8_t velHi = maxMidiVelocity;
    std::uint8_t route = 0; ///< four bits, one for each zone

    bool operator==(const SlotWord&) const = default;
};

/// A stack slot's sound, with its pitch still in semitones.
struct EngineSlotRecord : SlotSound {
    bool pitchLock = false;
    float pitchSt = 0.0f;
    float speedSt = 0.0f;

    bool operator==(const EngineSlotRecord&) const = default;
};

/// What the track's detection profile asks for, where the lane's own parameters do not; -1 for nothing.
struct DetectionDefaults {
    float floor = -1.0f;
    float retriggerMs = -1.0f;
    float detail = -1.0f; ///< as `scaledDetail` gives it

    bool operator==(const DetectionDefaults&) const = default;
};

/// What the parameter compiler needs to know of a lane besides its parameters.
struct LaneTables {
    DetectionDefaults detection;
    StackRouting routing;
    int instrumentLayers = 0;                 ///< how many of the layers that have controls exist
    std::optional<LayerGains> layerGainTable; ///< in place of the instrument's own layer levels
    MixLayerValues envAttackMs = filledWith<MixLayerValues>(-1.0f);
    MixLayerValues envHoldMs = filledWith<MixLayerValues>(-1.0f);
    MixLayerValues envReleaseMs = filledWith<MixLayerValues>(-1.0f);
    std::array<SlotWord, core::stackSlotCount>
        slotWords; ///< the first two slots take level and velocities from parameters
    std::array<EngineSlotRecord, core::stackSlotCount> slotRecords;

    bool operator==(const LaneTables&) const = default;
};

} // namespace bt6::engine
