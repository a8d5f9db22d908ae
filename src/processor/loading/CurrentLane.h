#pragma once

#include "processor/kit/KitSupervisor.h"
#include "processor/lanes/MapLink.h"
#include "processor/loading/LaneSets.h"
#include "processor/loading/Stacks.h"
#include "processor/modes/InputModeState.h"

namespace bt6 {

/// In Live and Drum mode one lane plays, and the user's work follows when another becomes that lane.
/// Its number is `context.currentLane`. Under the state lock; in Kit mode only `updateActiveLanes` does anything.
class CurrentLane {
public:
    struct Collaborators {
        const InputModeState& modes;
        MapLink& mapLink;
        ParameterSync& sync;
        LaneSets& sets;
        Stacks& stacks;
        const KitSupervisor& kit;
    };

    CurrentLane(ProcessorContext& shared, Collaborators collaborators);

    /// For whoever keeps analyses by lane, outside the track map. It runs before the map that moved is played.
    std::function<void(int fromLane, int toLane)> onLaneMoved;

    /// Takes the stack and the track's analysis along, and empties every other lane.
    void setCurrentLane(int lane);

    /// Gives a lane the current one's strip, layer mix, synth, reverb and morph; not its articulations.
    void adoptCurrentLaneSettings(int lane);

    void unloadInactiveLanes();

    /// Tells the engine and the track map which lanes are heard, and the map whether they are a kit.
    void updateActiveLanes();

private:
    void moveLaneLoadout(int fromLane, int toLane);

    ProcessorContext& context;
    const Collaborators with;
};

} // namespace bt6
