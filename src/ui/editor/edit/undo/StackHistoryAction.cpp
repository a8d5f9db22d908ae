/*
 * Adds a set to a lane's stack or removes one, as steps that can be undone and redone repeatedly.
 * The first perform of an addition loads the set and learns its position; after that toggle does
 * the work, taking the slot out into retained or putting it back. Before each change, toggle has
 * locate search the lanes for the entries that the step left, since they may have shifted. When
 * they cannot be found, the step is dead and later calls do nothing.
 */
#include "ui/editor/edit/undo/StackHistoryAction.h"

#include "processor/Loadout.h"
#include "sources/instrument/Instrument.h"

namespace bt6::ui::editor {
namespace {

struct StackEntry {
    std::uint64_t instrumentId = 0;
    std::string path;
    std::uint64_t sourceTag = 0;

    bool operator==(const StackEntry&) const = default;
};

using StackEntries = std::vector<StackEntry>;

StackEntries entriesOf(const ProcessorContext& context, int lane)
{
    StackEntries entries;
    // Unsaved slots are skipped, so a position in the result equals the slot number only while no
    // gap precedes it; toggle uses it as a slot number.
    for (int index = 0; index < core::stackSlotCount; ++index)
        if (const auto& slot = context.retainedState.stacks.lanes[lane][index]; slot.isSaved()) {
            const auto instrument = context.engine.slotInstrument(lane, index);
            entries.push_back({instrument ? instrument->id : 0, slot.path, slot.sourceTag});
        }
    return entries;
}

/// Moves one slot between the stack and itself: each perform or undo takes it out if it is in, and the reverse.
class StackHistoryAction final : public juce::UndoableAction {
public:
    /// Without a slot to remove, the first perform adds one.
    StackHistoryAction(Loadout& lanes, int onLane, std::optional<int> slotToRemove, SlotEditReport outcome)
        : loadout(lanes), lane(onLane), index(slotToRemove), report(std::move(outcome))
    {}

    bool perform() override
    {
        const juce::ScopedLock lock(context.stateLock);
        if (!dead && !index)
            return load();
        if (!dead)
            conclude(toggle());
        return true;
    }

    bool undo() override { return perform(); }

private:
    bool load()
    {
        const auto instrument = context.engine.laneInstrument(lane);
        const auto error = instrument && !instrument->path.empty()
                               ? loadout.stacks.addToLaneStack(lane, originPath(*instrument))
                               : std::string("stack add: no qub loaded");
        if (!error.empty()) {
            report.refused(error);
            return false;
        }

        // With two entries before, the new one must be the third, at index 2, and the first two
        // unchanged. The size is compared first, so std::equal does not read past the end.
        const auto before = std::exchange(expected, entriesOf(context, lane));
        index = static_cast<int>(before.size());
        conclude(expected.size() == before.size() + 1 && std::equal(before.begin(), before.end(), expected.begin()));
        return true;
    }

    bool toggle()
    {
        const auto offset = locate();
        if (!offset)
            return false;

        // If expected is B, C and the lane now holds A, B, C, the offset is 1 and an index of 1
        // means slot 2.
        const int slot = *offset + *index;
        // An instrument in retained means that the slot is out. Restoring has to empty it, or the
        // next toggle would insert again instead of taking out.
        if (retained.instrument) {
            if (!loadout.stacks.restoreStackSlot(lane, slot, retained))
                return false;
            expected.insert(expected.begin() + *index, entriesOf(context, lane)[slot]);
            return true;
        }

        // A saved slot without a loaded instrument has id 0, and there would be nothing to retain
        // for putting it back.
        if (*index >= std::ssize(expected) || expected[*index].instrumentId == 0)
            return false;
        retained = loadout.stacks.takeStackSlot(lane, slot);
        expected.erase(expected.begin() + *index);
        return retained.instrument != nullptr;
    }

    /// Finds the lane that has the expected entries now, and where in its stack they begin.
    std::optional<int> locate()
    {
        if (context.isKitInputMode() != madeInKitMode)
            return std::nullopt;

        // std::ranges::search returns an empty range for an empty pattern, which the loop below
        // would read as not found. Instead the lane's stack must be empty too, and the step starts
        // at slot 0.
        if (expected.empty()) {
            lane = madeInKitMode ? lane : context.currentLane.load();
            return entriesOf(context, lane).empty() ? std::optional(0) : std::nullopt;
        }

        for (int candidate = 0; candidate < core::laneCount; ++candidate) {
            const auto entries = entriesOf(context, candidate);
            if (const auto found = std::ranges::search(entries, expected); !found.empty()) {
                lane = candidate;
                return static_cast<int>(found.begin() - entries.begin());
            }
        }
        return std::nullopt;
    }

    void conclude(bool succeeded)
    {
        dead = !succeeded;
        if (succeeded)
            report.done();
        else
            report.refused("The stack changed since this edit. This undo or redo could not be applied.");
    }

    Loadout& loadout;
    ProcessorContext& context = loadout.context;
    const bool madeInKitMode = context.isKitInputMode();
    int lane;
    std::optional<int> index; ///< of the slot among `expected`
    SlotEditReport report;
    StackEntries expected = entriesOf(context, lane);
    RetainedStackSlot retained;
    bool dead = false;
};

} // namespace

void addStackedSample(Loadout& loadout, ui::shell::UndoHost& undoHost, int lane, SlotEditReport report)
{
    // Held from the action's construction through its first perform, so that its snapshot matches
    // the stack it changes. A juce::CriticalSection can be locked again by the same thread.
    const juce::ScopedLock lock(loadout.context.stateLock);
    if (!core::isLane(lane))
        return;
    undoHost.record("Add stacked sample",
                    std::make_unique<StackHistoryAction>(loadout, lane, std::nullopt, std::move(report)));
    undoHost.history.beginNewTransaction();
}

void removeStackedSample(Loadout& loadout, ui::shell::UndoHost& undoHost, int lane, int slot, SlotEditReport report)
{
    const auto& context = loadout.context;
    const juce::ScopedLock lock(context.stateLock);
    // The step needs both: entriesOf lists only saved slots, and toggle refuses one without an
    // instrument.
    if (!context.engine.slotInstrument(lane, slot) || !context.retainedState.stacks.lanes[lane][slot].isSaved())
        return;
    undoHost.record("Remove stacked sample",
                    std::make_unique<StackHistoryAction>(loadout, lane, slot, std::move(report)));
    undoHost.history.beginNewTransaction();
}

} // namespace bt6::ui::editor
