#pragma once

#include "processor/loading/LaneSets.h"
#include "processor/loading/Stacks.h"
#include "processor/modes/InputModeState.h"

namespace bt6 {

/// In Live and Drum mode one lane plays, and the user's work follows when another becomes that lane.
/// Its number is `context.currentLane`. Under the state lock; in Kit mode only `updateActiveLanes` does anything.
class CurrentLane {
public:
    CurrentLane(ProcessorContext& shared, const InputModeState& modeState, LanePublisher& lanePublisher,
                ParameterSync& parameterSync, LaneSets& laneSets, Stacks& laneStacks);

    /// Takes the stack and the track's analysis along, and empties every other lane.
    void setCurrentLane(int lane);

    /// Gives a lane the current one's strip, layer mix, synth, reverb and morph; not its articulations.
    void adoptCurrentLaneSettings(int lane);

    void unloadInactiveLanes();
    void updateActiveLanes();

private:
    void moveLaneLoadout(int fromLane, int toLane);

    ProcessorContext& context;
    const InputModeState& modes;
    LanePublisher& publisher;
    ParameterSync& sync;
    LaneSets& sets;
    Stacks& stacks;
};

} // namespace bt6
