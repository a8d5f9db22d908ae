/*
 * Checks room levels that are written while a control is being dragged. A set goes straight to the
 * panel, scaled and clamped, whereas begin and end around it decide whether the drag becomes one
 * undo step or is put back. The levels object is made for one lane and works on the rig's model,
 * so results are read from the panel and from the undo history.
 */
#include "ui/edit/settings/LiveRoomLevels.h"

#include "ui/edit/settings/SettingsRig.h"

#include <gmock/gmock.h>

#include <cmath>

namespace bt6::ui::edit {
namespace {

constexpr int lane = core::Lane::Snare;

struct LiveRoomLevels : testing::Test, SettingsRig {
    double scale = 1.0;
    // The callback reads scale through this fixture, so a test can change it between two calls to
    // set.
    std::shared_ptr<qubedit::LiveRoomLevels> levels = makeLiveRoomLevels(model, lane, [this](int) { return scale; });

    float level(int room) const { return layerBlockValue(panel(lane), PanelField::Level, room); }
};

TEST_F(LiveRoomLevels, ALiveLevelIsScaledAndClampedAndLeavesNoStep)
{
    // The value is clamped to 0 to 100 first and divided by the scale afterwards: 150 at scale 2
    // becomes 100 and then 50, not 75. A scale below 1 or NaN leaves the level undivided, and a
    // level that is NaN is written as 0.
    const std::tuple<double, double, float> cases[] = {{80.0, 2.0, 40.0f},          {80.0, 0.5, 80.0f},
                                                       {80.0, std::nan(""), 80.0f}, {150.0, 1.0, 100.0f},
                                                       {150.0, 2.0, 50.0f},         {std::nan(""), 1.0, 0.0f}};
    for (const auto& [given, roomScale, written] : cases) {
        scale = roomScale;
        levels->set(1, given);
        EXPECT_FLOAT_EQ(level(1), written) << given << " at scale " << roomScale;
    }
    EXPECT_EQ(undoAll(), "");
}

TEST_F(LiveRoomLevels, AKeptDragIsOneStepAndADroppedOneComesBack)
{
    const float start = level(2);
    levels->begin(2);
    levels->set(2, 30.0);
    levels->set(2, 20.0);
    levels->end(2, false);
    EXPECT_FLOAT_EQ(level(2), start);
    EXPECT_EQ(undoAll(), "") << "a dropped drag records nothing";

    levels->begin(2);
    levels->set(2, start);
    levels->end(2, true);
    EXPECT_EQ(undoAll(), "") << "a drag that ends where it began records nothing";

    levels->begin(2);
    levels->set(2, 30.0);
    levels->end(2, true);
    EXPECT_FLOAT_EQ(level(2), 30.0f);
    EXPECT_EQ(undoAll(), "Panel setting");
    EXPECT_FLOAT_EQ(level(2), start);
}

TEST_F(LiveRoomLevels, RoomsAndLanesOutOfRangeDoNothing)
{
    const auto before = panel(lane);
    levels->begin(6);
    levels->set(6, 10.0);
    levels->end(6, true);
    // laneCount is one past the last lane. Room 1 is valid here, so it is the lane that has to
    // stop the write.
    auto otherLane = makeLiveRoomLevels(model, core::laneCount, {});
    otherLane->begin(1);
    otherLane->set(1, 10.0);
    otherLane->end(1, true);
    EXPECT_FLOAT_EQ(level(1), layerBlockValue(before, PanelField::Level, 1));
    EXPECT_EQ(undoAll(), "");
}

} // namespace
} // namespace bt6::ui::edit
