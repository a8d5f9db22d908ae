#pragma once

#include "processor/loading/LaneInstaller.h"

namespace bt6 {

/// The strips, stacks and articulation routings of the family of modes that is not active: where they first come from,
/// and how they change places with the live ones. Under the state lock.
class ModeStrips {
public:
    struct Collaborators {
        const InputModeState& modes;
        LanePublisher& publisher;
        ParameterSync& sync;
        WarmStacks& warm;
        StripEnvironment& live;
        LaneInstaller& installer;
    };

    ModeStrips(ProcessorContext& shared, Collaborators collaborators) : context(shared), with(collaborators) {}

    /// The parked family starts from the live settings wherever it has none. Strips that a restored state lacks do not
    /// claim to know where their layer levels come from.
    void seedModeStrips(bool fromState);
    void seedParkedStacks();

    /// After the main sets have changed places, and in this order. `lane` is that of Live and Drum mode.
    void swapStacks(bool enteringKit, int lane);
    void swapModeStrips(bool enteringKit, int lane);
    void swapRoutingRecords(bool enteringKit);

private:
    void publishStacks();

    ProcessorContext& context;
    const Collaborators with;
    state::StackParamSet& strips = context.retainedState.parkedStrips;
    state::StackStore& stacks = context.retainedState.parkedStacks;
};

} // namespace bt6
