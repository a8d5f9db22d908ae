/*
 * Edits lane settings through the view model and checks what is stored, what reaches the backend
 * and what undo brings back. The model, a backend with one stack on the snare and the undo history
 * come from SettingsRig. Edits go in singly or as gestures between a begin and an end or cancel,
 * and undoAll then reports the recorded steps by name. Settings of a stacked set live in the
 * backend and those of a lane in the panel snapshot, so the tests look at both.
 */
#include "ui/edit/settings/SettingsRig.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace bt6::ui::edit {
namespace {

struct LaneSettingsTest : testing::Test, SettingsRig {};

TEST(PanelField, KeepsEveryValueInItsRange)
{
    using enum PanelField;
    // Each case is a field, the value written and the value read back. RangeLow stops at 123,
    // which is 4 below 127. TomSlot 17 and LadderCut 100 come back as 0 rather than as an upper
    // limit, and LadderCut 2.5 is rounded to 3.
    const std::tuple<PanelField, float, float> cases[] = {
        {RangeHigh, 200, 127}, {RangeLow, 126, 123}, {SpreadHigh, 0.6f, 4}, {LaneRelease, 0, 1}, {LaneHold, 20000, 10000},
        {Attack, -5, -1},      {Curve, 0, 0.25f},    {Trim, 10, 6},         {TomSlot, 17, 0},    {LadderCut, 100, 0},
        {LadderCut, 2.5f, 3},  {LadderMask, 70000, 65535},
    };
    for (const auto& [field, written, read] : cases) {
        state::LanePanel panel;
        setLanePanelField(panel, field, 0, written);
        EXPECT_EQ(lanePanelValue(panel, field, 0), read) << static_cast<int>(field);
    }
}

TEST_F(LaneSettingsTest, RandomEditsFullyUndoneRestoreEverything)
{
    backend.addStackedSample(core::Lane::Snare);
    // The fixed seed makes a failing run repeatable. upTo(n) gives 0 to n - 1.
    std::mt19937 random(5);
    const auto upTo = [&](int end) { return static_cast<int>(random() % end); };
    for (int step = 0; step < 400; ++step) {
        model.selectLane(upTo(4));
        model.syncSelectedSlot();
        model.selectLayer(upTo(3));
        // The values run from -5 to 134, past the limits of many fields, so clamped edits have to
        // be undone as well.
        const auto value = static_cast<float>(upTo(140) - 5);
        const auto field = static_cast<PanelField>(upTo(18));
        switch (upTo(7)) {
        case 0: model.setPanelField(field, upTo(4), upTo(3) == 0 ? 0.0f : value); break;
        case 1: model.setPanelFieldAllLanes(field, upTo(4), upTo(3) == 0 ? 0.0f : value); break;
        case 2: model.setEnvelope({value, 100, 50}, upTo(2)); break;
        case 3: model.resetVelocity(upTo(2)); break;
        case 4: model.toggleLadderRung(1 + upTo(3)); break;
        case 5: model.setStackValue(0, StackLevel{upTo(100)}); break;
        default:
            model.beginPanelGesture();
            for (int move = 0; move < 3; ++move)
                model.updatePanelGesture(PanelField::RangeLow, static_cast<float>(upTo(127)), upTo(2));
            // A gesture of three moves is either kept or cancelled, and neither outcome may leave
            // something behind after undo.
            upTo(2) ? model.endPanelGesture() : model.cancelPanelGesture();
        }
    }
    // Without this check the test would also pass if no edit had taken effect.
    ASSERT_NE(model.panelSnapshot(), state::EditPanelState());
    undoAll();
    EXPECT_EQ(model.panelSnapshot(), state::EditPanelState());
    // Undo has to reach the backend too, where the stacked slot keeps its layer block and its
    // level, 100 at the start.
    EXPECT_EQ(backend.layerBlock(core::Lane::Snare, 0), state::LayerBlock());
    EXPECT_EQ(backend.at(0).level, 100);
}

TEST_F(LaneSettingsTest, LettingGoOfAltGivesTheOtherLanesTheirValuesBack)
{
    model.beginPanelGesture();
    model.updateEnvelopeGesture({10, 200, 30}, true);
    EXPECT_EQ(panel(core::Lane::Ride).envelope, (state::EnvelopeTimes{10, 200, 30}));
    // With the last argument false, the gesture goes back to the selected lane alone, and the
    // others must return to what they had before it began.
    model.updateEnvelopeGesture({20, 200, 30}, false);
    model.endPanelGesture();
    EXPECT_FALSE(panel(core::Lane::Ride).envelope.isSet());
    EXPECT_EQ(panel().envelope, (state::EnvelopeTimes{20, 200, 30}));

    model.beginPanelGesture();
    // The instrument changes in the middle of a gesture. The curve edit must then neither record a
    // step nor stay in the panel, which is why only Envelope is undone below.
    ++backend.revision;
    model.updatePanelGesture(PanelField::Curve, 2.0f, false);
    model.endPanelGesture();
    EXPECT_EQ(undoAll(), "Envelope");
    EXPECT_EQ(panel(), state::LanePanel());
}

TEST_F(LaneSettingsTest, UndoFollowsAStackedSetThatHasMoved)
{
    backend.addStackedSample(core::Lane::Snare);
    model.syncSelectedSlot();
    model.setPanelField(PanelField::Mute, 1, 1.0f);
    // The set moves from slot 0 to slot 7 but keeps its key, and its block is found under 7 at
    // once. Undo must therefore find the set where it is now, not write to the slot number of the
    // edit.
    backend.stack.front().slot = 7;
    ASSERT_TRUE(backend.layerBlock(core::Lane::Snare, 7)[1].mute);
    // The edit went to the stacked set's block, so the lane's own layer stays unmuted.
    EXPECT_FALSE(panel()[1].mute);
    undoAll();
    EXPECT_FALSE(backend.layerBlock(core::Lane::Snare, 7)[1].mute);
}

TEST_F(LaneSettingsTest, EngineSwitchesAreKeptAsOnOrOffAndTheSoundAsAWholeNumber)
{
    // Anything but zero counts as on, including negative numbers and NaN, which compares unequal
    // to zero.
    const std::pair<float, float> switches[] = {{0.4f, 1}, {0, 0}, {-2, 1}, {std::numeric_limits<float>::quiet_NaN(), 1}};
    for (const auto& [written, kept] : switches) {
        model.pushEngineValue(EngineField::RoundRobin, core::Lane::Snare, written);
        EXPECT_EQ(model.engineValue(EngineField::RoundRobin, core::Lane::Snare), kept) << written;
    }
    // The fraction is cut off. Rounding 2.7 would give 3, one past the last of the three
    // articulations.
    model.pushEngineValue(EngineField::Articulation, core::Lane::Snare, 2.7f);
    EXPECT_EQ(model.engineValue(EngineField::Articulation, core::Lane::Snare), 2.0f);
    EXPECT_EQ(backend.articulation, 2);
    model.pushEngineValue(EngineField::KitThreshold, core::Lane::Snare, -12.5f);
    EXPECT_EQ(model.engineValue(EngineField::KitThreshold, core::Lane::Snare), -12.5f);
}

TEST_F(LaneSettingsTest, OnlyEmptyRoutesAreFilled)
{
    const FillRequest request{.enabled = true};
    // A default request is not enabled and changes nothing. The enabled one fills the empty
    // ladder, and its repeat returns false because the rungs are taken.
    EXPECT_FALSE(model.editHatLadder({}));
    EXPECT_TRUE(model.editHatLadder(request));
    EXPECT_EQ(model.ladderRungs(core::Lane::Hat), (std::vector{2, 3, 1}));
    EXPECT_FALSE(model.editHatLadder(request));

    backend.articulations = {"Rack", "Floor"};
    // With two articulations, four zones share slots 1 and 2. As asCommand is false, this edit
    // leaves no step of its own, and undo finds just the ladder's.
    EXPECT_TRUE(model.setTomRoutes({.enabled = true, .asCommand = false}, {115, 155, 210}));
    EXPECT_EQ(panel(core::Lane::Toms).routing.zoneSlots, (std::array<std::uint8_t, 4>{2, 2, 1, 1}));
    EXPECT_EQ(undoAll(), "Reorder ladder");
}

} // namespace
} // namespace bt6::ui::edit
