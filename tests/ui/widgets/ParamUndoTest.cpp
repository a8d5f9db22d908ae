/*
 * Checks that a gesture on a control becomes one undo step, along with whatever other parameters
 * it moved. The fixture ties a knob to its parameter through a slider attachment, while
 * captureSliderGestures reports the knob's gestures to ParamUndo, which records them in the
 * history of UndoHost. Tests move the control or call ParamUndo directly, then read the
 * processor's values and undo. Changes made through automate() stand for the host's own and must
 * not become steps. The last test checks the table of mix slots.
 */
#include "params/Catalogue.h"
#include "support/gui/Controls.h"
#include "support/gui/ParameterProcessor.h"
#include "support/gui/Stage.h"
#include "ui/widgets/Widgets.h"
#include "ui/widgets/undo/MixSlots.h"
#include "ui/widgets/undo/ParameterButtonUndo.h"
#include "ui/widgets/undo/SliderGestures.h"

#include <gmock/gmock.h>

#include <map>

namespace bt6::ui::shell {
namespace {

using namespace test;
using testing::Each;
using testing::ElementsAre;

/// A knob on "snare.gate.thresh", wired as the mix console wires its knobs. 35 pixels are 24 dB.
class Gestures : public testing::Test {
protected:
    // Runs after the members are built, so the attachment already joins knob and parameter when
    // gesture capture is added. The last argument lets the capture ask whether a gesture is meant
    // for all lanes.
    Gestures()
    {
        stage.show(knob, {0, 0, 60, 74});
        knob.enableAllLanesDrag();
        knob.setDefaultValue(-48.0);
        captureSliderGestures(knob, &undo, "snare.gate.thresh", "Gate threshold", [this] { return knob.isAllLanesGesture(); });
        host.history.note = [this] { ++notes; };
    }

    int stepCount() { return host.history.getUndoDescriptions().size(); }

    // Gives the values in lane order, where kick is 0, snare 1 and ride 4. Rounding to whole
    // numbers hides small float errors from the conversion to and from the parameter's range.
    std::vector<int> onAllLanes(const std::string& name)
    {
        std::vector<int> values;
        for (int lane = 0; lane < core::laneCount; ++lane)
            values.push_back(juce::roundToInt(processor.value(params::laneParamId(lane, name))));
        return values;
    }

    // The order is needed: undo uses the processor and host, and the attachment uses the knob.
    // Destruction runs backwards, so the attachment goes first and the knob goes before the undo
    // object its gestures report to.
    ParameterProcessor processor;
    UndoHost host;
    ParamUndo undo{processor.apvts, &host};
    Stage stage{400, 300};
    widgets::B6Knob knob;
    juce::AudioProcessorValueTreeState::SliderAttachment attachment{processor.apvts, "snare.gate.thresh", knob};
    int notes = 0;
};

TEST_F(Gestures, EachWayOfMovingAControlIsOneStep)
{
    const std::function<void()> gestures[] = {
        [&] { dragBy(knob, {0, -35}); },
        [&] { pressKey(knob, juce::KeyPress::upKey); },
        [&] { turnWheel(knob, {30, 30}, 0.5f); },
        [&] {
            doubleClick(knob, knob.readoutBounds().getCentre());
            typeValue(stage, "-12");
        },
        [&] { doubleClick(knob, {30, 4}); },
    };

    // Holds the value before each gesture, so its size is also the number of steps expected so
    // far. Undoing then walks it from the back, newest first.
    std::vector<float> values;
    for (const auto& gesture : gestures) {
        values.push_back(processor.value("snare.gate.thresh"));
        gesture();
        EXPECT_NE(processor.value("snare.gate.thresh"), values.back());
        EXPECT_EQ(stepCount(), std::ssize(values));
    }
    EXPECT_EQ(notes, 5);
    EXPECT_EQ(host.history.getUndoDescription(), "Gate threshold");

    for (; !values.empty(); values.pop_back()) {
        host.undoOrRedo(false);
        EXPECT_NEAR(knob.getValue(), values.back(), 1e-4);
    }
    // After five undos, one redo brings back the oldest step, the drag from -48 up to -24.
    host.undoOrRedo(true);
    EXPECT_NEAR(knob.getValue(), -24.0, 1e-4);
}

TEST_F(Gestures, AClickThatMovesNothingRecordsNothing)
{
    click(knob);
    EXPECT_EQ(stepCount(), 0);
    EXPECT_THAT(onAllLanes("gate.on"), Each(0));
}

TEST_F(Gestures, AltMovesAndSwitchesOnSixLanesAndOneUndoRestoresThem)
{
    // Gives one lane a different start. The drag sets all lanes to the snare's -24 instead of
    // adding 24 to each, which would put the kick at -36, and undo must restore -60 there and -48
    // elsewhere.
    processor.automate("kick.gate.thresh", -60.0f);
    dragBy(knob, {0, -35}, altKey);
    EXPECT_THAT(onAllLanes("gate.thresh"), Each(-24));
    EXPECT_THAT(onAllLanes("gate.on"), Each(1));

    host.undoOrRedo(false);
    EXPECT_THAT(onAllLanes("gate.thresh"), ElementsAre(-60, -48, -48, -48, -48, -48));
    EXPECT_THAT(onAllLanes("gate.on"), Each(0));
    EXPECT_FALSE(host.history.canUndo());
}

TEST_F(Gestures, ReleasingAltPutsTheOtherLanesBackButSparesOneThatAutomationMoved)
{
    // Keeps the button down so that Alt can be let go in the middle of the gesture.
    Press press(knob, {30, 60}, altKey);
    press.moveTo({30, 25});
    EXPECT_THAT(onAllLanes("gate.thresh"), Each(-24));

    // The gesture had put the ride at -24, so finding -6 there shows that something else moved it
    // since. Putting -48 back would overwrite that change, and the later undo leaves it alone too.
    processor.automate("ride.gate.thresh", -6.0f);
    press.setModifiers(0);
    press.release();
    EXPECT_THAT(onAllLanes("gate.thresh"), ElementsAre(-48, -24, -48, -48, -6, -48));
    EXPECT_THAT(onAllLanes("gate.on"), ElementsAre(0, 1, 0, 0, 0, 0));

    host.undoOrRedo(false);
    EXPECT_THAT(onAllLanes("gate.thresh"), ElementsAre(-48, -48, -48, -48, -6, -48));
}

TEST_F(Gestures, AMoveSwitchesOnEverySectionAroundItUnlessItIsAReset)
{
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        {"kick.synth.morph", {"kick.synth.morphon", "kick.synth.on"}},
        {"snare.eq.pre.b3.gain", {"snare.preeq.on"}},
        {"hat.eq.post.b2.q", {"hat.eq.on"}},
        {"toms.preshaper.attack", {"toms.preshaper.on"}}};
    // The switches are turned off again before the reset, so a reset that switched a section on
    // would show up as 1.
    for (const auto& [id, switches] : cases) {
        undo.recordValue(id, "Move", 5.0f);
        for (const auto* sectionSwitch : switches) {
            EXPECT_EQ(processor.value(sectionSwitch), 1.0f) << sectionSwitch;
            processor.automate(sectionSwitch, 0.0f);
        }
        undo.recordValue(id, "Reset", params::defaultValueOf(id));
        EXPECT_EQ(processor.value(switches.front()), 0.0f) << id;
    }
}

TEST_F(Gestures, ValuesWithoutAParameterShareTheStep)
{
    // Key 1 is recorded and the link passes its value on to key 2. The map's at() throws for an
    // absent key, so following the link on from 2 to 3 would fail the test.
    std::map<int, float> state{{1, 0.0f}, {2, 7.0f}};
    const ParamUndo::StateLinks links = [](int key) { return std::vector{key + 1}; };
    // The unknown id must not keep the real parameter from being recorded.
    undo.begin({"master.level", "no.such.parameter"});
    undo.beginState([&](int key) { return state.at(key); }, [&](int key, float value) { state.at(key) = value; }, {1}, {});
    processor.automate("master.level", -6.0f);
    state[1] = 3.0f;
    undo.commitWithState("Both", false, &links);
    EXPECT_EQ(state[2], 3.0f);
    EXPECT_EQ(stepCount(), 1);

    // Key 2 returns to its own earlier 7, not to the 0 of the key it was linked to.
    host.undoOrRedo(false);
    EXPECT_EQ(state, (std::map<int, float>{{1, 0.0f}, {2, 7.0f}}));
    EXPECT_NEAR(processor.value("master.level"), 0.0f, 1e-4);
}

TEST_F(Gestures, ABoundToggleFollowsItsParameterAndRecordsClicks)
{
    widgets::B6Toggle toggle("Mute");
    toggle.allLanesEnabled = true;
    stage.show(toggle, {100, 0, 40, 22});
    const ParameterButtonUndo binding(processor.apvts, "hat.mute", toggle, &undo, "Mute", [&] { return toggle.isAllLanesGesture(); });

    // Automation moves the toggle without a step. The plain click then turns the hat's mute off
    // and the Alt click turns all lanes on, so undoing that second step leaves the hat at 0 as
    // well.
    processor.automate("hat.mute", 1.0f);
    EXPECT_TRUE(toggle.getToggleState());
    click(toggle);
    click(toggle, altKey);
    EXPECT_THAT(onAllLanes("mute"), Each(1));
    EXPECT_EQ(stepCount(), 2);

    host.undoOrRedo(false);
    EXPECT_THAT(onAllLanes("mute"), Each(0));
    EXPECT_FALSE(toggle.getToggleState());
}

TEST_F(Gestures, UndoRunsTheHooksItBeganWithAndNoneForAnOverlaysHistory)
{
    std::string calls;
    host.setUndoRedoHooks(
        [&] { calls += "before "; }, [&] { calls += "after "; });
    host.onChanged = [&] { calls += "changed "; };
    dragBy(knob, {0, -35});

    juce::UndoManager pageHistory;
    // While an overlay's history is set, undo goes to that one. It is empty, so the call returns
    // false, and the hooks for the page's own undo stay silent.
    host.setOverlayManager(&pageHistory);
    EXPECT_FALSE(host.undoOrRedo(false));
    host.setOverlayManager(nullptr);
    EXPECT_EQ(std::exchange(calls, {}), "changed changed changed ");

    // Removes the hooks while the undo is moving the knob. "after" must still follow "before", or
    // whatever the first hook began would be left unfinished.
    knob.onValueChange = [&] { host.setUndoRedoHooks({}, {}); };
    EXPECT_TRUE(host.undoOrRedo(false));
    EXPECT_EQ(calls, "before after changed ");
}

TEST(MixSlots, EverySlotNamesAParameterOfItsOwnWithItsRange)
{
    // A set drops duplicates, so 84 entries mean 84 different parameters. A name without a spec
    // would add a null pointer, which could pass for one of them, hence the second check.
    std::set<const params::ParamSpec*> specs;
    for (int slot = 0; slot < widgets::mixSlotCount; ++slot)
        specs.insert(params::findParamSpec(params::laneParamId(core::Lane::Ride, widgets::mixSlotParamName(slot))));
    EXPECT_EQ(specs.size(), 84u);
    EXPECT_FALSE(specs.contains(nullptr));

    // Pins the slot order at two neighbours, and the empty name for 84, one past the last slot.
    EXPECT_EQ(widgets::mixSlotParamName(47), "eq.low");
    EXPECT_EQ(widgets::mixSlotParamName(48), "eq.post.b1.q");
    EXPECT_EQ(widgets::mixSlotParamName(84), "");
    EXPECT_EQ(std::pair(widgets::mixParamMinimum(51), widgets::mixParamMaximum(51)), std::pair(20.0f, 20000.0f));
    EXPECT_EQ(widgets::mixBandDefault(2, widgets::BandField::Freq), 8000.0f);
}

} // namespace
} // namespace bt6::ui::shell
