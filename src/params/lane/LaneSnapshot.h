#pragma once

#include "params/lane/LaneParamContext.h"
#include "params/lane/SuffixRules.h"

/// Carries a lane's settings across the load of a sample set, or to another lane. Message thread.
/// A selected articulation is 1..16; 0 or less selects none.
namespace bt6::params {

struct ArticulationRecord {
    bool present = false; ///< applying a record that is not present changes nothing
    SuffixValues values;  ///< the articulation and split parameters that are not at their defaults
    state::ArticulationRouting routing;

    bool operator==(const ArticulationRecord&) const = default;
};

struct LaneSnapshot {
    SuffixValues values; ///< pitch, speed, pitch lock, and each layer's level and trim
    ArticulationRecord articulation;

    bool operator==(const LaneSnapshot&) const = default;
};

/// The values of the lane's rows that pass `takes` and are not at their defaults.
SuffixValues changedValues(int lane, const ParamAccess& parameters, bool (*takes)(std::string_view suffix));

ArticulationRecord captureArticulation(int lane, LaneParamContext& context);
void applyArticulation(int lane, const ArticulationRecord& record, LaneParamContext& context);
ArticulationRecord withSelectedArticulation(ArticulationRecord record, int articulation);

/// Tom splits that follow the song are left out: they belong to the song, not to the set.
LaneSnapshot snapshotLaneParams(int lane, LaneParamContext& context);

void applyLaneSnapshot(int lane, const LaneSnapshot& snapshot, int selectedArticulation, LaneParamContext& context);

/// For a load without a snapshot: pitch and articulation return to their defaults.
void resetLaneForLoad(int lane, int selectedArticulation, LaneParamContext& context);

/// All but the articulation, split and kit parameters. Does nothing unless these are two different lanes.
void copyLaneParams(int fromLane, int toLane, const ParamAccess& source, ParamAccess& destination);

} // namespace bt6::params
