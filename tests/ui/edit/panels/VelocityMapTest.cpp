/*
 * Drags the handles and the curve of the velocity map and checks the values it sends. The upper
 * pair of handles reports to range and the lower one to spread, each as which end moved, its value
 * and whether Alt was held. Pressing between the pairs bends the curve instead, and a double click
 * resets everything.
 */
#include "ui/edit/panels/VelocityMap.h"

#include "support/gui/Controls.h"
#include "support/gui/Snapshot.h"
#include "support/gui/Stage.h"

#include <gtest/gtest.h>

namespace bt6::ui::edit {
namespace {

/// Two pixels for each velocity.
struct VelocityMapTest : testing::Test {
    VelocityMapTest()
    {
        stage.show(map);
        map.velocityCurve.points = {{1, 0.1f}, {2, 0.35f}, {3, 0.6f}, {4, 0.9f}};
        map.setHitVelocities(std::array{0.3f, 0.5f, 0.55f, 0.8f});
        // Counts gestures up and down, so 0 at the end means that each one begun has also ended.
        map.onGestureBegin = [this] { ++open; };
        map.onGestureEnd = [this] { --open; };
        map.onFirstPairLive = [this](bool high, int value, bool all) { range = {high, value, all}; };
        map.onSecondPairLive = [this](bool high, int value, bool all) { spread = {high, value, all}; };
        map.onCurveLive = [this](double value, bool) { curve = value; };
    }

    using Sent = std::tuple<bool, int, bool>;

    test::Stage stage{278, 150};
    VelocityMap map;
    int open = 0;
    std::optional<Sent> range, spread;
    std::optional<double> curve;
};

TEST_F(VelocityMapTest, HandlesFollowThePointerAndNeverCross)
{
    test::drag(map, {260, 10}, {206, 10});
    // 54 pixels to the left are 27 velocities: 127 - 27 = 100.
    EXPECT_EQ(range, Sent(true, 100, false));
    test::drag(map, {18, 133}, {58, 133}, test::altKey);
    EXPECT_EQ(spread, Sent(false, 20, true));
    test::saveSnapshot(stage, "velocity-map", 2.0f);

    test::drag(map, {18, 10}, {270, 10});
    // The low end would travel 126 velocities, but stops at 96, four short of the high end left at
    // 100 by the first drag.
    EXPECT_EQ(range, Sent(false, 96, false));
    test::drag(map, {214, 10}, {400, 10});
    EXPECT_EQ(range, Sent(true, 127, false));
    EXPECT_EQ(open, 0);
    EXPECT_FALSE(curve);
}

TEST_F(VelocityMapTest, DraggingDownBendsTheCurveAndADoubleClickResetsAll)
{
    test::drag(map, {100, 144}, {100, 60});
    // A press as low as 144 does not take hold of the curve.
    EXPECT_FALSE(curve);
    test::drag(map, {100, 60}, {100, 110});
    // 50 pixels down multiply the exponent by e. Bends add up from drag to drag: a second one
    // would give about 7.39, so the cap of 4 applies.
    EXPECT_NEAR(*curve, std::exp(1.0), 1e-9);
    test::drag(map, {100, 60}, {100, 110});
    EXPECT_EQ(curve, 4.0);

    std::optional<bool> resetAllLanes;
    map.onReset = [&](bool all) { resetAllLanes = all; };
    map.velocityCurve.setClip(30, 90);
    test::doubleClick(map, test::altKey);
    EXPECT_EQ(resetAllLanes, true);
    EXPECT_EQ(map.velocityCurve.levelExponent, 1.0);
    EXPECT_EQ(map.velocityCurve.clipLow, 0);
}

TEST_F(VelocityMapTest, ADisabledMapCommitsItsGestureAndStartsNoOther)
{
    std::vector<double> commits;
    // Leaves a hook empty: the commit has to arrive without it.
    map.onGestureEnd = nullptr;
    map.onCurveCommit = [&](double value, bool) { commits.push_back(value); };
    test::Press press(map, {100, 60});
    press.moveTo({100, 0});
    stage.setEnabled(false);
    press.moveTo({100, 100});
    press.release();
    ASSERT_EQ(commits.size(), 1u);
    // Disabling commits what the first move reached, 60 pixels up, hence exp(-60 / 50). The later
    // move and release add nothing.
    EXPECT_NEAR(commits[0], std::exp(-1.2), 1e-9);
}

} // namespace
} // namespace bt6::ui::edit
