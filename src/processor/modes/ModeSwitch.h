#pragma once

#include "processor/loading/EditorPreview.h"
#include "processor/modes/ModeStrips.h"
#include "processor/modes/ParkedSets.h"

namespace bt6 {

/// Makes the lanes follow "input.mode". Between Kit mode and the other two, everything that the lanes hold changes
/// places with what is parked. Under the state lock.
class ModeSwitch {
public:
    struct Collaborators {
        InputModeState& modes;
        LanePublisher& publisher;
        MapLink& mapLink;
        ParameterSync& sync;
        CurrentLane& currentLane;
        EditorPreview& preview;
        ParkedSets& parkedSets;
        WarmStacks& warm;
        ModeStrips& strips;
        TomSplitFitter& tomFitter;
    };

    ModeSwitch(ProcessorContext& shared, Collaborators collaborators) : context(shared), with(collaborators) {}

    /// Every tick, and whenever the editor needs a change to hold at once.
    void applyInputModeChange();

    /// How often the families have changed places.
    int modeSwitchCount() const noexcept { return switches; }

    /// For the log: which lanes and which parked places hold a set, and of what name.
    void traceLoadedSets(std::uint16_t code) const;

private:
    void switchModeFamily(bool enteringKit);
    void loadParkedFamily();

    ProcessorContext& context;
    const Collaborators with;
    int switches = 0;
};

} // namespace bt6
