#include "processor/LoadoutFixture.h"
#include "state/StackSlots.h"
#include "ui/editor/edit/undo/ClassSlotHistoryAction.h"
#include "ui/editor/edit/undo/NoteMapUndo.h"
#include "ui/editor/edit/undo/StackHistoryAction.h"

namespace bt6::test {
namespace {

using Paths = std::vector<std::string>;

class LaneUndo : public LoadoutFixture {
protected:
    RetainedStackSlot classSlot(const std::string& path)
    {
        RetainedStackSlot built;
        loadout.stacks.buildClassSlotAsync(core::Lane::Toms, 1, path, 0,
                                           [&](auto, auto slot) { built = std::move(slot); });
        settle();
        return built;
    }

    juce::StringArray refusals;
    const ui::editor::SlotEditReport report{[this](const juce::String& reason) { refusals.add(reason); }, [] {}};
    ui::shell::UndoHost undo;
};

TEST_F(LaneUndo, StackStepsFindTheirSlotsAfterOtherChanges)
{
    setMode(params::InputMode::Drum);
    ui::editor::addStackedSample(loadout, undo, core::Lane::Snare, report);
    EXPECT_EQ(refusals, juce::StringArray("stack add: no qub loaded"));
    EXPECT_FALSE(undo.history.canUndo());

    const auto own = setNamed("own"), other = setNamed("other");
    load(core::Lane::Snare, own);
    ui::editor::addStackedSample(loadout, undo, core::Lane::Snare, report);
    loadout.stacks.addToLaneStack(core::Lane::Snare, other);
    const auto kept = context.engine.slotInstrument(core::Lane::Snare, 1);
    ui::editor::removeStackedSample(loadout, undo, core::Lane::Snare, 1, report);
    EXPECT_EQ(stackOf(core::Lane::Snare), Paths{own});

    loadout.currentLane.setCurrentLane(core::Lane::Ride);
    undo.undoOrRedo(false);
    EXPECT_EQ(stackOf(core::Lane::Ride), (Paths{own, other}));
    EXPECT_EQ(context.engine.slotInstrument(core::Lane::Ride, 1), kept) << "nothing is loaded again";
    undo.undoOrRedo(false);
    EXPECT_EQ(stackOf(core::Lane::Ride), Paths{other});
    EXPECT_EQ(refusals.size(), 1);

    undo.undoOrRedo(true);
    EXPECT_EQ(refusals[1], "The stack changed since this edit. This undo or redo could not be applied.");
    EXPECT_EQ(stackOf(core::Lane::Ride), Paths{other});
}

TEST_F(LaneUndo, AZoneGetsItsSetBackUnlessAnotherHasTakenItsPlace)
{
    setMode(params::InputMode::Drum);
    const auto low = setNamed("low"), newer = setNamed("newer");
    load(core::Lane::Toms, setNamed("toms"));
    EXPECT_FALSE(core::performClassSlotEdit(loadout, undo, core::Lane::Toms, 1, {}, report)) << "nothing to clear";

    ASSERT_TRUE(core::performClassSlotEdit(loadout, undo, core::Lane::Toms, 1, classSlot(low), report));
    ASSERT_TRUE(core::performClassSlotEdit(loadout, undo, core::Lane::Toms, 1, {}, report));
    EXPECT_EQ(undo.history.getUndoDescription(), "Tom back on the QUB");
    EXPECT_EQ(stackOf(core::Lane::Toms), Paths{});
    undo.undoOrRedo(false);
    EXPECT_EQ(stackOf(core::Lane::Toms), Paths{low});

    auto replacement = classSlot(newer);
    loadout.stacks.installClassSlot(core::Lane::Toms, 1, replacement, state::SlotKind::Class);
    undo.undoOrRedo(false);
    EXPECT_EQ(stackOf(core::Lane::Toms), Paths{newer});
    EXPECT_EQ(refusals, juce::StringArray("The toms changed since this edit. This undo or redo could not be applied."));
}

TEST_F(LaneUndo, ANoteMapGestureIsOneStepThatTakesBackOnlyItsOwnFields)
{
    ui::midiview::NoteMapUndo noteMap(undo, loadout);
    auto state = noteMap.read();
    noteMap.set(state);
    EXPECT_FALSE(undo.history.canUndo());

    noteMap.begin();
    state.map.lanes[core::Lane::Kick].note = 35;
    noteMap.set(state);
    state.map.tomSplits[0] = 100.0f;
    noteMap.set(state);
    noteMap.commit();
    EXPECT_NEAR(value("toms.split1"), 100.0f, 0.01f);

    state.map.lanes[core::Lane::Snare].note = 40;
    loadout.sync.setNoteMap(state);
    undo.undoOrRedo(false);
    EXPECT_FALSE(undo.history.canUndo());
    EXPECT_EQ(session.noteMap.map.lanes[core::Lane::Kick].note, 36);
    EXPECT_EQ(session.noteMap.map.lanes[core::Lane::Snare].note, 40);
    EXPECT_NEAR(value("toms.split1"), 115.0f, 0.01f);
}

TEST_F(LaneUndo, ATempoChangeIsLimitedFirst)
{
    double bpm = 120.0;
    for (const double wanted : {120.0, double{NAN}, 500.0, 301.0})
        ui::midiview::changeTempo(undo, bpm, wanted, [&](double value) { bpm = value; });
    EXPECT_EQ(bpm, 300.0);
    undo.undoOrRedo(false);
    EXPECT_EQ(bpm, 120.0);
    EXPECT_FALSE(undo.history.canUndo());
}

} // namespace
} // namespace bt6::test
