#pragma once

#include "processor/ProcessorContext.h"

namespace bt6 {

/// Hands the engine what the session says about a lane and no parameter does: its routing, layer tables and stack.
/// Under the state lock. A lane that does not exist is ignored.
class LanePublisher {
public:
    explicit LanePublisher(ProcessorContext& shared) : context(shared) {}

    /// After each preparation of the engine.
    void prepare();

    /// Which articulation plays which zone, from the note map and the lane's panel.
    void applyLaneStack(int lane);
    void applyAllLaneStacks();

    /// After the lane's instrument or its panel has changed.
    void refreshLaneLayerGains(int lane);

    /// After a slot's record or instrument has changed.
    void publishLaneSlots(int lane);

    /// What decides the samples of the lane's hits. The lane must exist.
    engine::DetectSettings readLaneSettings(int lane) const;

    /// Saves the polarities that the engine has decided, and gives it the saved ones for the sets that it has yet to.
    void syncPhaseFlags();

private:
    engine::StackRouting routingOf(int lane) const;
    void syncLanePhase(int lane);
    void syncSlotPhase(int lane, int slot, engine::InputPolarity& polarity);

    ProcessorContext& context;
};

} // namespace bt6
