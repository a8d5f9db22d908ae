#include "support/gui/Controls.h"
#include "ui/synthed/wells/BlendTimelineView.h"

#include <gtest/gtest.h>

namespace bt6::ui::synthed {
namespace {

// The plot shows 160 ms across its width: 200 px wide, a drag of 50 px moves OFFSET by 40 ms; a well laid out with
// no plot at all has nothing to map a drag onto.
TEST(BlendTimelineView, ADragMovesOffsetByTheTimeItCoversAndNothingOnAPlotWithoutWidth)
{
    struct Case {
        int width;
        double expectedOffsetMs;
    };
    for (const auto [width, expectedOffsetMs] : {Case{214, 40.0}, Case{14, 0.0}, Case{10, 0.0}}) {
        juce::Slider offset;
        offset.setRange(-50.0, 50.0);
        offset.setValue(0.0, juce::dontSendNotification);
        BlendTimelineView well;
        well.offsetKnob = &offset;
        well.setSize(width, 120);

        test::drag(well, {well.getWidth() / 2, 60}, {well.getWidth() / 2 + 50, 60});
        EXPECT_NEAR(offset.getValue(), expectedOffsetMs, 1e-9) << width;
    }
}

} // namespace
} // namespace bt6::ui::synthed
