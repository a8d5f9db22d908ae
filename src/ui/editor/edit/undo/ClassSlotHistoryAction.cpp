/*
 * Puts an instrument set into one zone of the hi-hats or toms as an undo step, or takes it away.
 * performClassSlotEdit checks the request and records an action; the action's perform and undo run
 * the same swap, which exchanges the retained slot with the installed one. The instrument id left
 * by the last swap decides whether the next may run. One failed swap ends the action for good.
 */
#include "ui/editor/edit/undo/ClassSlotHistoryAction.h"

#include "processor/Loadout.h"
#include "sources/instrument/Instrument.h"
#include "state/StackSlots.h"

namespace bt6::core {
namespace {

/// Exchanges its slot with the zone's at each perform and undo, as long as the zone holds what it left there.
class ClassSlotHistoryAction final : public juce::UndoableAction {
public:
    ClassSlotHistoryAction(Loadout& lanes, int onLane, int ofZone, RetainedStackSlot slot,
                           bt6::ui::editor::SlotEditReport outcome)
        : loadout(lanes), lane(onLane), zone(ofZone), retained(std::move(slot)), report(std::move(outcome))
    {}

    bool perform() override
    {
        const juce::ScopedLock lock(context.stateLock);
        const bool isFirst = std::exchange(first, false);
        if (dead)
            return true;

        dead = !swap();
        if (!dead)
            report.done();
        else if (isFirst)
            report.refused("There is no room on this lane for another QUB.");
        else
            report.refused(juce::String(kind == state::SlotKind::Hat ? "The hi-hats" : "The toms") +
                           " changed since this edit. This undo or redo could not be applied.");
        // JUCE's undo manager clears its whole history when a later undo or redo returns false, so
        // only a refused first attempt returns it, and then no step is kept.
        return !dead || !isFirst;
    }

    bool undo() override { return perform(); }

private:
    bool swap()
    {
        if (context.isKitInputMode() != madeInKitMode)
            return false;
        if (!madeInKitMode)
            lane = context.currentLane;
        if (installedId() != expectedId || !loadout.stacks.installClassSlot(lane, zone, retained, kind))
            return false;
        // Taken after the exchange, so that the next undo or redo compares with what this one
        // left; 0 stands for no instrument.
        expectedId = installedId();
        return true;
    }

    std::uint64_t installedId() const
    {
        const int slot = state::findClassSlot(context.retainedState.stacks.lanes[lane], zone, kind);
        const auto instrument = context.engine.slotInstrument(lane, slot);
        return instrument ? instrument->id : 0;
    }

    Loadout& loadout;
    ProcessorContext& context = loadout.context;
    const bool madeInKitMode = context.isKitInputMode();
    int lane;
    const int zone;
    const state::SlotKind kind = classSlotKind(lane);
    RetainedStackSlot retained;
    bt6::ui::editor::SlotEditReport report;
    // The initialiser reads context, lane, zone and kind, so it must stay declared after them.
    std::uint64_t expectedId = installedId();
    bool first = true;
    bool dead = false;
};

} // namespace

bool performClassSlotEdit(Loadout& loadout, ui::shell::UndoHost& undoHost, int lane, int zone, RetainedStackSlot slot,
                          bt6::ui::editor::SlotEditReport report)
{
    const juce::ScopedLock lock(loadout.context.stateLock);
    const auto kind = classSlotKind(lane);
    if (!isLane(lane) || zone < 0 || zone >= state::zoneCount(kind))
        return false;

    // Read before the slot is moved into the action. Clearing a zone that has no slot of its own
    // changes nothing, so it makes no step.
    const bool clears = !slot.slot.filled;
    if (clears && state::findClassSlot(loadout.context.retainedState.stacks.lanes[lane], zone, kind) == state::noSlot)
        return false;

    const auto name = juce::String(lane == lanes::Hat ? "Hi-hat" : "Tom") + (clears ? " back on the QUB" : " QUB");
    const bool performed = undoHost.record(
        name, std::make_unique<ClassSlotHistoryAction>(loadout, lane, zone, std::move(slot), std::move(report)));
    undoHost.history.beginNewTransaction();
    return performed;
}

} // namespace bt6::core
