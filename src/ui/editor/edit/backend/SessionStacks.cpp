/*
 * Shows and edits the sample slots stacked on each lane, either those in live use or those parked
 * for the mode that is not active. setModeKey picks the side by setting the session's parked
 * target; slot listing and layer reads follow it, and the slot setters carry it in the address
 * they build. Adding, removing and class slot changes go through the undo host and report refusals
 * under a title. Class slot and lane pitch reads use the live state whatever the target is.
 */
#include "ui/editor/edit/backend/SessionStacks.h"

#include "platform/PathText.h"
#include "state/StackSlots.h"
#include "ui/editor/edit/backend/SessionInstruments.h"
#include "ui/editor/edit/undo/ClassSlotHistoryAction.h"
#include "ui/widgets/undo/ParkedRecords.h"

#include <bit>

namespace bt6::ui::editor {
namespace {

// Each store other than Kit shares the single lane key.
int keyOf(params::ParkingStore store)
{
    return store == params::ParkingStore::Kit ? shell::ParkedRecords::kitKey : shell::ParkedRecords::singleLaneKey;
}

// Without an instrument the name falls back to the file name in the slot's path. The key is the
// instrument's address, good only for telling instruments apart, with 0 for none.
edit::StackSlotInfo infoOf(int index, const state::StackSlot& slot, const Instrument* instrument)
{
    return {.slot = index,
            .name = instrument != nullptr ? displayNameOf(*instrument) : fs::fileStem(slot.path),
            .level = slot.level,
            .velocityLow = slot.velocityLow,
            .velocityHigh = slot.velocityHigh,
            .routing = slot.classMask,
            .key = instrument != nullptr ? reinterpret_cast<std::uintptr_t>(instrument) : 0,
            .pitchOverride = slot.pitchOverride,
            .pitch = slot.pitch,
            .speed = slot.speed,
            .pitchLock = slot.pitchLock};
}

} // namespace

// The key of the live mode, whatever parked target is set.
std::optional<int> SessionStacks::modeKey() const
{
    const auto lock = access.lock();
    return access.loadout.modes.inputModeIsAllLanes() ? shell::ParkedRecords::kitKey
                                                      : shell::ParkedRecords::singleLaneKey;
}

// Targets the parked store only when the key is the one of the store now parked; another key, or
// none, returns to the live stacks. The result is the key of the former target, so passing it back
// restores it. With Kit parked and nothing targeted, kitKey returns no key, and a following call
// without a key returns kitKey.
std::optional<int> SessionStacks::setModeKey(std::optional<int> key)
{
    const auto lock = access.lock();
    const auto parked = access.loadout.modes.parkedStore();
    const auto before = std::exchange(access.parkedTarget, key == keyOf(parked) ? std::optional(parked) : std::nullopt);
    return before ? std::optional(keyOf(*before)) : std::nullopt;
}

// Each entry keeps its own slot index, so the list can have gaps: with slots 0 and 2 in use it
// holds two entries, numbered 0 and 2.
std::vector<edit::StackSlotInfo> SessionStacks::stackSlots(int lane) const
{
    const auto lock = access.lock();
    std::vector<edit::StackSlotInfo> slots;
    if (access.parkedTarget) {
        // Parked entries are listed even without an instrument, while a live slot needs to be
        // saved and have its instrument.
        for (const auto& entry : access.loadout.parkedSettings.parkedStackEntries(*access.parkedTarget, lane))
            slots.push_back(infoOf(entry.index, entry.slot, entry.instrument.get()));
    } else if (core::isLane(lane)) {
        const auto& stack = access.context.retainedState.stacks.lanes[lane];
        for (int index = 0; index < core::stackSlotCount; ++index)
            if (const auto instrument = stack[index].isSaved() ? access.instrument(lane, index) : nullptr)
                slots.push_back(infoOf(index, stack[index], instrument.get()));
    }
    return slots;
}

// The callback takes its own copies of the hook and the title, so it does not depend on this
// object still being there when it is called.
ui::editor::SlotEditReport SessionStacks::reportUnder(const juce::String& title) const
{
    return {[refused = hooks.refused, title](const juce::String& reason) { refused(title, reason); },
            hooks.slotsChanged};
}

void SessionStacks::addStackedSample(int lane)
{
    // The qualified name is needed, as the plain one would find this member function instead of
    // the free one.
    ui::editor::addStackedSample(access.loadout, undoHost, lane, reportUnder("Stack"));
}

void SessionStacks::removeStackedSample(int lane, int slot)
{
    ui::editor::removeStackedSample(access.loadout, undoHost, lane, slot, reportUnder("Stack"));
}

void SessionStacks::setClassSlot(int lane, int drumClass, RetainedStackSlot slot)
{
    // The title tells only hi-hats from the rest, so lanes other than Hat report as toms.
    core::performClassSlotEdit(access.loadout, undoHost, lane, drumClass, std::move(slot),
                               reportUnder(lane == core::Lane::Hat ? "Hi-hats" : "Toms"));
}

// Like the other slot setters, addresses the slot together with the parked target, so an edit
// lands in the store that stackSlots listed.
void SessionStacks::setSlotLevel(int lane, int slot, int percent)
{
    const auto lock = access.lock();
    access.loadout.slotControls.setLevel(addressOf(lane, slot), percent);
}

void SessionStacks::setSlotVelocityRange(int lane, int slot, int low, int high)
{
    const auto lock = access.lock();
    access.loadout.slotControls.setVelocityWindow(addressOf(lane, slot), low, high);
}

void SessionStacks::setSlotRouting(int lane, int slot, int zones)
{
    const auto lock = access.lock();
    access.loadout.slotControls.setZones(addressOf(lane, slot), static_cast<unsigned>(zones));
}

void SessionStacks::setSlotPitch(int lane, int slot, bool pitchOverride, edit::LanePitch pitch)
{
    const auto lock = access.lock();
    access.loadout.slotControls.setPitch(addressOf(lane, slot), pitchOverride, pitch.pitch, pitch.speed,
                                         pitch.pitchLock);
}

// An invalid lane gives default values.
edit::LanePitch SessionStacks::lanePitch(int lane) const
{
    if (!core::isLane(lane))
        return {};
    const auto& context = access.context;
    return {context.laneValue(lane, "pitch"), context.laneValue(lane, "speed"),
            params::isOn(context.laneValue(lane, "pitchlock"))};
}

// Gives default layers for a lane or slot out of range, and for a parked slot that readySlot does
// not find.
state::LayerBlock SessionStacks::layerBlock(int lane, int slot) const
{
    const auto lock = access.lock();
    auto& state = access.context.retainedState;
    if (!core::isLane(lane) || slot < 0 || slot >= core::stackSlotCount)
        return {};
    if (!access.parkedTarget)
        return state.stacks.lanes[lane][slot].layers;

    const auto* parked =
        state::readySlot(state.parkedStacks, *access.parkedTarget, lane, access.loadout.modes.singleLane(), slot);
    return parked != nullptr ? parked->layers : state::LayerBlock();
}

void SessionStacks::setLayerBlock(int lane, int slot, const state::LayerBlock& layers)
{
    const auto lock = access.lock();
    access.loadout.slotControls.setLayers(addressOf(lane, slot), layers);
}

// Finds the slot by drum class rather than by index, and gives a default result when the class has
// none.
edit::ClassSlotInfo SessionStacks::classSlot(int lane, int drumClass) const
{
    const auto lock = access.lock();
    if (!core::isLane(lane))
        return {};
    const auto& stack = access.context.retainedState.stacks.lanes[lane];
    const int index = state::findClassSlot(stack, drumClass, core::classSlotKind(lane));
    if (index == state::noSlot)
        return {};

    edit::ClassSlotInfo info{true, fs::fileStem(stack[index].path), {}, stack[index].band};
    // The articulation is named only when there is a choice: a mask of 0110 has two articulations
    // with samples and gets a name, 0100 has one and does not. pickBand counts from 1, so its 1
    // reads the first name.
    if (const auto set = access.instrument(lane, index);
        set && std::popcount(set->layers.articulationsWithSamples()) > 1)
        info.articulationName =
            set->articulationNames[set->layers.pickBand(info.articulation, lane == core::Lane::Hat) - 1];
    return info;
}

} // namespace bt6::ui::editor
