#pragma once

#include "params/lane/LayerBlock.h"

namespace bt6::state {

inline constexpr int kArticulationCount = 16;

/// Which of a set's articulations, 1..16, play the zones of the hi-hat or the toms. Zero leaves a choice automatic.
struct ArticulationRouting {
    std::array<std::uint8_t, 4> zoneSlots{};
    std::uint16_t routingWord = 0; ///< a bit for each articulation that is open to automatic matching
    std::array<std::uint8_t, kArticulationCount - 1> splitPercents{}; ///< 1..99
    std::array<std::uint8_t, kArticulationCount> ladderOrder{};       ///< each at most once, packed to the front

    bool operator==(const ArticulationRouting&) const = default;
};

/// What the hit editor's panel shows and changes of one lane: its layer mix and more.
struct LanePanel : LayerBlock {
    float velocityCurve = 1.0f;
    EnvelopeTimes envelope;
    std::uint8_t articulation = 1;
    ArticulationRouting routing;

    bool operator==(const LanePanel&) const = default;
};

struct EditPanelState {
    core::PerLane<LanePanel> lanes{};
    float editWindow = 0.0f; ///< 0 when none was chosen

    bool operator==(const EditPanelState&) const = default;
};

} // namespace bt6::state
