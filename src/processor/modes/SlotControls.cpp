/*
 * Applies the editor's slot changes by one route: a setter limits its values and hands a small
 * change to edit, which runs it on a parked slot or a live one. Only a live slot also needs the
 * parameters brought in line and the lane published.
 */
#include "processor/modes/SlotControls.h"

namespace bt6 {
namespace {

using state::StackSlot;

std::uint8_t within(int value, int highest)
{
    // Clamps before narrowing: 300 with a limit of 100 gives 100, while casting first would wrap
    // it to 44.
    return static_cast<std::uint8_t>(std::clamp(value, 0, highest));
}

} // namespace

SlotControls::SlotControls(ProcessorContext& shared, LanePublisher& lanePublisher, ParameterSync& parameterSync,
                           ParkedSettings& parkedSettings)
    : context(shared), publisher(lanePublisher), sync(parameterSync), parked(parkedSettings)
{}

void SlotControls::edit(SlotAddress address, const std::function<void(StackSlot&)>& change)
{
    const auto [lane, slot, store] = address;
    if (store) {
        parked.editParkedSlot(*store, lane, slot, change);
    } else if (core::isLane(lane) && core::isStackSlot(slot)) {
        // The stack takes up the parameters first; otherwise setStackParams could write old values
        // back over newer ones.
        sync.syncFromParameters();
        change(context.retainedState.stacks.lanes[lane][slot]);
        sync.setStackParams(lane, slot);
        publisher.publishLaneSlots(lane);
    }
}

void SlotControls::setLevel(SlotAddress address, int percent)
{
    edit(address, [=](StackSlot& slot) { slot.level = within(percent, 100); });
}

void SlotControls::setVelocityWindow(SlotAddress address, int low, int high)
{
    edit(address, [=](StackSlot& slot) {
        // The high end is set first because it limits the low one: a low of 90 with a high of 60
        // becomes 60 to 60.
        slot.velocityHigh = within(high, engine::maxMidiVelocity);
        slot.velocityLow = within(low, slot.velocityHigh);
    });
}

void SlotControls::setZones(SlotAddress address, unsigned zoneMask)
{
    constexpr unsigned allZones = 0b1111;
    edit(address, [=](StackSlot& slot) { slot.classMask = static_cast<std::uint8_t>(zoneMask & allZones); });
}

void SlotControls::setPitch(SlotAddress address, bool overridesLane, float pitchSt, float speedSt, bool lock)
{
    edit(address, [=](StackSlot& slot) {
        slot.pitchOverride = overridesLane;
        slot.pitch = state::clampPitch(pitchSt);
        slot.speed = state::clampPitch(speedSt);
        slot.pitchLock = lock;
    });
}

void SlotControls::setLayers(SlotAddress address, const state::LayerBlock& layers)
{
    // The capture by reference relies on edit running the change before it returns.
    edit(address, [&](StackSlot& slot) { slot.layers = layers; });
}

} // namespace bt6
