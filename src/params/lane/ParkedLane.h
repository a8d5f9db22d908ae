#pragma once

#include "params/lane/LaneSnapshot.h"

/// Kit mode and the two single-drum modes each keep their own lane settings; those of the side that is not active
/// are parked in these records. Message thread.
namespace bt6::params {

/// A lane's channel strip in the other mode.
struct LaneParamRecord {
    bool present = false;
    SuffixValues values; ///< what is not at its default, without the articulation, split, kit and stack parameters
    state::IrSelection irSelection;
    std::string morphPath;
    std::optional<state::RoomMixMode> roomMixMode;

    bool operator==(const LaneParamRecord&) const = default;
};

/// A lane's stack in the other mode.
struct LaneStackRecord {
    bool present = false;
    state::LaneStackState slots{};
    std::vector<state::SlotPhaseRow> phaseRows; ///< their lane is 0 while they are parked

    bool operator==(const LaneStackRecord&) const = default;
};

LaneParamRecord captureLaneParams(int lane, LaneParamContext& context, bool withRoomMixMode);

/// What the record does not list returns to its default. One that is not present only settles the room-mix mode.
void applyLaneParams(int lane, const LaneParamRecord& record, LaneParamContext& context);

LaneStackRecord captureLaneStack(int lane, LaneParamContext& context);

/// Captures the stack, parks its instruments and leaves the lane's stack empty.
LaneStackRecord takeLaneStack(int lane, ParkingStore store, LaneParamContext& context);

void restoreLaneStack(int lane, const LaneStackRecord& record, ParkingStore store, LaneParamContext& context);

/// Shows a parked record in a panel entry, whose room-mix mode says whether levels are whole numbers.
void panelEntryFromRecord(state::LanePanel& entry, const LaneParamRecord& record, int lane);

} // namespace bt6::params
