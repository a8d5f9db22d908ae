/*
 * Works the card, the room channels and the stack as a user would, with all three on one
 * EditViewModel, and checks what reaches the parameters, the lane panels and the backend.
 * Parameter steps and panel settings share one history, which undoAll empties, returning the step
 * names from newest to oldest. Several tests switch the lane in the middle of a drag, which must
 * not write to the new lane.
 */
#include "support/gui/Controls.h"
#include "support/gui/ParameterProcessor.h"
#include "support/gui/Snapshot.h"
#include "support/gui/Stage.h"
#include "ui/edit/card/QubCard.h"
#include "ui/edit/panels/LayersPanel.h"
#include "ui/edit/panels/RoomRows.h"
#include "ui/edit/panels/StackPanel.h"
#include "ui/edit/settings/SettingsRig.h"

#include <gtest/gtest.h>

namespace bt6::ui::edit {
namespace {

using test::control;

/// The card, the room channels and the stack on one model, refreshed as the page would.
struct RailPanelsTest : testing::Test, SettingsRig {
    RailPanelsTest()
    {
        stage.show(card, {8, 8, 280, 540});
        stage.show(layers, {296, 8, 280, 228});
        stage.show(stack, {296, 244, 280, 134});
        card.noteMap = [this] { return noteMap; };
        card.setNoteMap = [this](const midi::NoteMap& map) { noteMap = map; };
        model.viewListener = [this] {
            stack.refreshFromModel();
            card.setLane(model.currentLane());
            card.refresh();
            layers.refreshFromModel();
        };
        // Sends a first notice, so the panels fill themselves through the listener before a test
        // touches them.
        model.flushChanges();
    }

    // The panels are members and are destroyed before the SettingsRig base that holds the model; a
    // notice after that would call into dead components.
    ~RailPanelsTest() override { model.viewListener = nullptr; }

    void revealSpeed() { test::click(card, {20, card.rows().pitchTop + 5}); }

    void type(const std::string& slider, const std::string& text)
    {
        test::doubleClick(control(card, slider + " value"));
        test::typeValue(stage, text);
    }

    test::ParameterProcessor processor;
    // Records into the rig's history, so parameter steps undo in one order with the other
    // settings.
    shell::ParamUndo paramUndo{processor.apvts, &history};
    midi::NoteMap noteMap;
    test::Stage stage{584, 556};
    QubCard card{processor.apvts, model, &paramUndo};
    LayersPanel layers{model};
    StackPanel stack{model};
};

TEST_F(RailPanelsTest, TheLockTiesSpeedToPitchWithinOneStep)
{
    revealSpeed();
    type("Pitch", "5");
    type("Speed", "25");
    // The typed 25 is not in the parameter's unit: it arrives as -12.
    EXPECT_FLOAT_EQ(processor.value("snare.speed"), -12.0f);
    test::click(control(card, "Lock pitch and speed"));
    EXPECT_NEAR(processor.value("snare.speed"), 5.0f, 1e-4f);
    test::dragBy(control(card, "Pitch"), {300, 0});
    EXPECT_FLOAT_EQ(processor.value("snare.speed"), 12.0f);

    // One undo takes back the whole drag, for pitch and for the speed that followed it to 12.
    history.activeManager().undo();
    EXPECT_NEAR(processor.value("snare.speed"), 5.0f, 1e-4f);
    EXPECT_EQ(undoAll(), "Lock pitch and speed, Speed, Pitch");
    EXPECT_FLOAT_EQ(processor.value("snare.speed"), 0.0f);
}

TEST_F(RailPanelsTest, ALaneSwitchEndsADragOnTheOldLane)
{
    test::Press press(control(card, "Blend"), {240, 12});
    press.moveTo({0, 12});
    model.selectLane(core::Lane::Kick);
    press.moveTo({50, 12});
    press.release();
    // The drag ended with the switch, at 0, so the later move to 50 writes to neither lane and
    // kick.blend keeps its 100.
    EXPECT_EQ(processor.value("snare.blend"), 0.0f);
    EXPECT_EQ(processor.value("kick.blend"), 100.0f);

    test::drag(control(card, "Articulation"), {8, 12}, {250, 12});
    EXPECT_EQ(backend.articulation, 3);
    EXPECT_EQ(undoAll(), "Qub setting, Blend");
    EXPECT_EQ(backend.articulation, 1);
}

TEST_F(RailPanelsTest, TheSelectedStackedSetIsWhatPitchAndLevelsEdit)
{
    for (int i = 0; i < 4; ++i)
        test::click(control(stack, "Add stack"));
    EXPECT_EQ(stack.preferredHeight(), 134);
    test::click(*control(stack, "Stack level 2").getParentComponent(), {20, 45});
    revealSpeed();
    test::click(control(card, "Lock pitch and speed"));
    test::dragBy(control(card, "Pitch"), {-300, 0}, test::altKey);
    test::dragBy(control(stack, "Stack level 3"), {-100, 0});
    test::saveSnapshot(stage, "rail-stack", 1.5f);

    // Stack level 2 belongs to backend.at(1): with its row selected, the card's lock and pitch go
    // there and snare.pitch stays at 0. The third level slider writes to at(2).
    EXPECT_EQ(std::tuple(backend.at(1).pitch, backend.at(1).speed, backend.at(2).level), std::tuple(-12.0f, -12.0f, 0));
    EXPECT_EQ(processor.value("snare.pitch"), 0.0f);
    // The lock, the pitch drag and the level drag make one step each; adding the stacks left none.
    EXPECT_EQ(undoAll(), "Stack setting, Stack setting, Stack setting");
    EXPECT_FALSE(backend.at(1).pitchOverride);

    test::click(control(stack, "Remove stack 2"));
    EXPECT_EQ(model.selectedSlot(), 0);
}

TEST_F(RailPanelsTest, HiHatCutsAreOneStepOrTakenBack)
{
    model.selectLane(core::Lane::Hat);
    auto& ribbon = control(card, "Pedal position ladder");
    const auto at = [&](int percent) { return juce::Point(juce::roundToInt(ribbon.getWidth() * percent / 100.0), 30); };
    test::drag(ribbon, at(25), at(95));
    EXPECT_EQ(panel(core::Lane::Hat).routing.splitPercents[0], 71);
    EXPECT_EQ(control<juce::ComboBox>(card, "HALF articulation route").getText(), "OPEN");

    card.lastArticulation = [] { return midiview::LastArticulationInfo{1, 1, true, 0.6f}; };
    card.flashTick(1000);
    card.flashTick(1100);
    test::saveSnapshot(stage, "rail-hat", 1.5f);

    test::Press press(ribbon, at(71));
    press.moveTo(at(30));
    model.selectLane(core::Lane::Kick);
    press.release();
    // The switch during the drag takes the cut back to the 71 it had before the press and leaves
    // no step of its own, hence the single one undone next.
    EXPECT_EQ(panel(core::Lane::Hat).routing.splitPercents[0], 71);
    EXPECT_EQ(undoAll(), "Pedal position");
    // The stored value goes back to 0, although the ribbon offered the untouched cut at 25
    // percent.
    EXPECT_EQ(panel(core::Lane::Hat).routing.splitPercents[0], 0);
}

TEST_F(RailPanelsTest, TomRowsRouteUntilAutoIsSwitchedOff)
{
    backend.articulations = {"Floor", "Rack"};
    model.selectLane(core::Lane::Toms);
    test::choose(control<juce::ComboBox>(card, "HIGH articulation route"), "RACK");
    // zoneSlots is indexed by row, HIGH being 3 and MID 2, while the slot counts from one: RACK is
    // the second articulation.
    EXPECT_EQ(panel(core::Lane::Toms).routing.zoneSlots[3], 2);
    EXPECT_EQ(card.routeRowAt(control(card, "MID articulation route").getBounds().getCentre()), 2);
    test::saveSnapshot(stage, "rail-toms", 1.5f);

    test::click(control(card, "Auto articulation"));
    EXPECT_FALSE(noteMap.tomAuto);
    EXPECT_EQ(noteMap.preset, midi::NoteMapPreset::Custom);
    EXPECT_EQ(test::findControl(card, "HIGH articulation route"), nullptr);
    EXPECT_NE(test::findControl(card, "Articulation"), nullptr);
}

TEST_F(RailPanelsTest, RoomRowsEditTheirOwnChannels)
{
    EXPECT_EQ(layers.preferredHeight(), 228);
    EXPECT_FALSE(control(layers, "Room channel 2 level").isEnabled());
    test::click(control(layers, "S"));
    EXPECT_TRUE(panel()[1].solo);
    EXPECT_FALSE(panel()[1].mute);

    const juce::Point directGain(200, 190);
    test::drag(layers, directGain, directGain.translated(0, 300));
    test::click(control(layers, "Curve link"));
    test::drag(layers, directGain, directGain.translated(0, -100));
    EXPECT_EQ(std::pair(panel()[0].trimDb, panel()[3].trimDb), std::pair(-25.0f, 6.0f));

    test::Press press(control(layers, "Room channel 1 level"), {0, 10});
    // The press alone sets the level to 0; the lane switch takes that back to 100 without leaving
    // a step, and the kick's own level stays untouched.
    EXPECT_EQ(panel()[1].level, 0.0f);
    model.selectLane(core::Lane::Kick);
    press.moveTo({50, 10});
    press.release();
    EXPECT_EQ(std::pair(panel()[1].level, panel(core::Lane::Kick)[1].level), std::pair(100.0f, 100.0f));
    // Four steps, for the solo, the first drag, the link and the second drag.
    EXPECT_EQ(undoAll(), "Channel trims, Panel setting, Panel setting, Panel setting");
    EXPECT_EQ(panel(), state::LanePanel());

    // Half level is 20·log10(0.5), about -6.0 dB; at level 0 the trim of 3 makes no difference.
    EXPECT_EQ(channelGainText(50, 0), "−6.0 dB");
    EXPECT_EQ(channelGainText(0, 3), "−∞ dB");
}

} // namespace
} // namespace bt6::ui::edit
