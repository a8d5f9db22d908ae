/*
 * Checks the axis that shows how hard the session's hits were, first through the layout functions
 * that return ticks, labels and scale marks, then by painting one. The functions take the content
 * width, the scroll offset and the visible width, so a position is a fraction of the content less
 * the scroll.
 */
#include "ui/qubedit/axis/SessionHitsAxis.h"
#include "support/gui/Snapshot.h"
#include "ui/qubedit/logic/QubEditViewModel.h"
#include "ui/widgets/theme/Theme.h"

#include <gmock/gmock.h>

namespace bt6::ui::qubedit {
namespace {

using namespace axislayout;

TEST(SessionHitsAxis, TicksGrowWithTheSquareRootOfTheirShareOfHits)
{
    logic::SessionHitHistogram hits;
    EXPECT_TRUE(hitTicks(nullptr, 1270, 0, 1270, 46).empty());
    EXPECT_TRUE(hitTicks(&hits, 1270, 0, 1270, 46).empty()) << "no hits";

    hits.counts[127] = 12;
    // Step 127 is the far end of the content, so the tick is centred on 127 / 127 * 1270.
    auto ticks = hitTicks(&hits, 1270, 0, 1270, 46);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_FLOAT_EQ(ticks[0].getHeight(), 32.0f) << "all hits on one step fill the usable height";
    EXPECT_FLOAT_EQ(ticks[0].getCentreX(), 1270.0f);

    hits.counts[0] = 4;
    hits.counts[127] = 12;
    // Step 0 has 4 of 16 hits: the square root of 0.25 is 0.5, and half of 32 is 16.
    ticks = hitTicks(&hits, 1270, 0, 1270, 46);
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_FLOAT_EQ(ticks[0].getHeight(), 16.0f) << "a quarter of the hits draws half the height";
    EXPECT_FLOAT_EQ(ticks[0].getWidth(), 1270.0f / 128 * 0.8f);

    EXPECT_EQ(hitTicks(&hits, 1270, 1100, 200, 46).size(), 1u) << "scrolled past the soft tick";
}

TEST(SessionHitsAxis, LabelsBoundariesInDecibelsWhileTheyReachIntoTheAxis)
{
    // The text is 20 * log10(position), so 0.5 gives -6.0. Position 0 has no finite logarithm and
    // shows the floor of -99.0.
    const auto labels = boundaryLabels({0.0, 0.5, 1.0}, 1000, 0, 1000);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "-99.0");
    EXPECT_EQ(labels[1].text, "-6.0");
    EXPECT_EQ(labels[1].box.getCentreX(), 500.0f);
    EXPECT_EQ(labels[2].text, "0.0");

    // The middle boundary lands at 0.5 * 4000 - 1900 = 100. The others land at -1900 and 2100,
    // outside the 300 visible pixels.
    const auto scrolled = boundaryLabels({0.0, 0.5, 1.0}, 4000, 1900, 300);
    ASSERT_EQ(scrolled.size(), 1u);
    EXPECT_EQ(scrolled[0].box.getCentreX(), 100.0f) << "scrolled with the band content";
}

TEST(SessionHitsAxis, TheDecibelScaleIsLinearInLevelAndKeepsItsLastLabelInside)
{
    const auto marks = dbScale(1000, 0, 1000, 46);
    ASSERT_EQ(marks.size(), 14u);
    EXPECT_EQ(marks.front().text, "-40");
    EXPECT_FLOAT_EQ(marks.front().x, 10.0f) << "-40 dB is a hundredth of the range";
    EXPECT_FLOAT_EQ(marks[4].x, 1000.0f * std::pow(10.0f, -14.0f / 20.0f));
    EXPECT_EQ(marks.back().text, "0 dB");
    // A label centred on 0 dB would stick out past the right edge, so its box is pushed back to
    // end there.
    EXPECT_EQ(marks.back().box.getRight(), 1000.0f);
    EXPECT_EQ(marks.back().box.getY(), 32.0f);

    // Zoomed in and scrolled: -2 dB lies 23 pixels left of the axis, too far for its label to reach in.
    const auto scrolled = dbScale(4000, 3200, 900, 46);
    // 0 dB lies at 4000 - 3200 = 800 and its box reaches 18 pixels further, which fits into 900.
    ASSERT_EQ(scrolled.size(), 2u);
    EXPECT_EQ(scrolled[0].text, "-1");
    EXPECT_EQ(scrolled[1].box.getRight(), 818.0f) << "centred on 0 dB while that fits";
}

TEST(SessionHitsAxis, PaintsTheLaneAccentOnlyWhereHitsFall)
{
    logic::SessionHitHistogram hits;
    hits.counts[64] = 3;
    SessionHitsAxis axis;
    axis.setBounds(0, 0, 508, 46);
    axis.scale = 508;
    axis.lane = 1;
    axis.hits = &hits;
    axis.boundaries = {34 / 127.0, 68 / 127.0, 100 / 127.0};
    const auto image = test::saveSnapshot(axis, "qubedit-session-hits-axis");
    const auto accent = Theme::instance().laneColour(1);
    // Step 64 falls on 64 / 127 * 508 = 256. Pixel 300 is step 75, which has no hits. Alpha is
    // levelled on both sides so that colour alone is compared.
    EXPECT_EQ(image.getPixelAt(256, 25).withAlpha(1.0f), accent.withAlpha(1.0f));
    EXPECT_NE(image.getPixelAt(300, 25).withAlpha(1.0f), accent.withAlpha(1.0f));
}

} // namespace
} // namespace bt6::ui::qubedit
