/*
 * Checks a window onto a value axis that runs from 0 to 1. Zooming changes the window's span and
 * scrolling moves both ends together, and either way the window stays inside the axis. A reset
 * brings the full axis back.
 */
#include "ui/midiview/ranges/ValueWindow.h"

#include <gtest/gtest.h>

namespace bt6::ui::midiview {
namespace {

TEST(ValueWindow, ZoomKeepsThePointUnderThePointerAndStopsAtAnEighth)
{
    ValueWindow window;
    // The span halves to 0.5 and the point stays a quarter of the way in, so lo = 0.25 - 0.25 x
    // 0.5 = 0.125.
    window.zoomAround(0.25, 2.0);
    EXPECT_DOUBLE_EQ(window.lo, 0.125);
    EXPECT_DOUBLE_EQ(window.hi, 0.625);
    EXPECT_TRUE(window.zoomed());
    // (0.25 - lo) / span stays a quarter, as before the zoom.
    window.zoomAround(0.25, 100.0);
    EXPECT_DOUBLE_EQ(window.span(), ValueWindow::leastSpan);
    EXPECT_DOUBLE_EQ((0.25 - window.lo) / window.span(), 0.25);
    // Dividing the span of 0.125 by 0.01 would give 12.5, so the window stops at the full axis.
    window.zoomAround(0.5, 0.01);
    EXPECT_DOUBLE_EQ(window.lo, 0.0);
    EXPECT_DOUBLE_EQ(window.hi, 1.0);
    EXPECT_FALSE(window.zoomed());
}

TEST(ValueWindow, TheSliderAndScrollingStayWithinTheAxis)
{
    struct Case {
        double closeness, low, high;
    };
    // The expected spans are 8 to the power of minus the closeness, centred on 0.5: 1, then 1/2 at
    // a third, then 1/8.
    for (const auto& c : {Case{0.0, 0.0, 1.0}, Case{1.0 / 3.0, 0.25, 0.75}, Case{1.0, 0.4375, 0.5625}}) {
        ValueWindow window;
        window.zoomTo(c.closeness);
        EXPECT_NEAR(window.lo, c.low, 1e-12) << c.closeness;
        EXPECT_NEAR(window.hi, c.high, 1e-12) << c.closeness;
    }
    ValueWindow window{.lo = 0.25, .hi = 0.5};
    // The span of 0.25 is kept while the end that was asked for stops at the axis, so 1.2 gives
    // 0.75 to 1.
    window.moveHighTo(1.2);
    EXPECT_DOUBLE_EQ(window.lo, 0.75);
    EXPECT_DOUBLE_EQ(window.hi, 1.0);
    window.moveLowTo(-0.3);
    EXPECT_DOUBLE_EQ(window.lo, 0.0);
    EXPECT_DOUBLE_EQ(window.hi, 0.25);
    window.reset();
    EXPECT_FALSE(window.zoomed());
}

} // namespace
} // namespace bt6::ui::midiview
