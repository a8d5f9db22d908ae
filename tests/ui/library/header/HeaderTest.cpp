/*
 * Checks the row of stem chips and the line that names the loaded sample. Simulated clicks and
 * hovers on a Stage drive the components, while the split of the line's width is checked through
 * layoutFor without drawing. The chips report a click and leave their lit state to showLane. The
 * line shares its room between name and detail, and the hover tag appears when that split has cut
 * the name.
 */
#include "support/gui/Controls.h"
#include "support/gui/Stage.h"
#include "ui/library/header/LoadedSampleLine.h"
#include "ui/library/header/StemChips.h"
#include "ui/widgets/displays/B6HoverName.h"

#include <gmock/gmock.h>

namespace bt6::ui::library {
namespace {

using namespace test;

// Lane 1 is lit from the start. A click on the crash reports lane 5 through onLane and changes no
// toggle state; the owner has to answer with showLane, which lights one chip and clears the other.
TEST(StemChips, AClickNamesTheLaneAndLeavesTheStatesToTheSync)
{
    Stage stage(600, 40);
    StemChips chips;
    stage.show(chips, {0, 0, chips.preferredWidth(), 28});
    std::vector<int> lanes;
    chips.onLane = [&](int lane) { lanes.push_back(lane); };

    auto& crash = control<juce::Button>(chips, "Crash stem");
    EXPECT_EQ(crash.getName(), "Stem Crash");
    EXPECT_EQ(crash.getButtonText(), "CRASH");
    EXPECT_EQ(control<juce::Button>(chips, "Hi-Hat stem").getButtonText(), "HI-HAT");
    click(crash);
    EXPECT_THAT(lanes, testing::ElementsAre(5));
    EXPECT_FALSE(crash.getToggleState());
    EXPECT_TRUE(chips.chip(1).getToggleState());

    chips.showLane(5);
    EXPECT_TRUE(crash.getToggleState());
    EXPECT_FALSE(chips.chip(1).getToggleState());
}

// Six chips have five gaps of 6 px, hence the 30 added to the sum of the widths. Each width is
// rounded up, so that the text is not cut.
TEST(StemChips, ChipsSitSixPixelsApartAtTheirMarkedWidths)
{
    StemChips chips;
    chips.setSize(chips.preferredWidth(), 28);
    int sum = 0;
    for (int lane = 0; lane < 6; ++lane) {
        auto& chip = chips.chip(lane);
        const int expected = static_cast<int>(std::ceil(textWidth(chip.getButtonText(), type::caps) + 36.0f));
        EXPECT_EQ(chip.getWidth(), expected) << lane;
        EXPECT_EQ(chip.getX(), sum + 6 * lane) << lane;
        sum += expected;
    }
    EXPECT_EQ(chips.preferredWidth(), sum + 30);
}

// The room is the width less the label and a gap of 8, and below 40 px nothing is shown. At 120 it
// is 62: the detail takes its 40 and the name is cut to 22. At 98 it is exactly 40, which goes to
// the detail, leaving the name 0.
TEST(LoadedSampleLine, ShareOfRoomGoesToTheDetailFirst)
{
    struct Case {
        int width, label, name, detail;
        bool hasText;
        LoadedSampleLine::Layout expected;
    };
    for (const auto& [width, label, name, detail, hasText, expected] : {
             Case{120, 50, 100, 40, true, {true, 22, 40, true}},
             Case{300, 50, 100, 40, true, {true, 100, 40, false}},
             Case{70, 50, 100, 80, true, {}}, // 12 px of room
             Case{97, 50, 100, 80, true, {}}, // 39 px
             Case{98, 50, 100, 80, true, {true, 0, 40, true}},
             Case{300, 50, 0, 0, false, {}},
         }) {
        const auto layout = LoadedSampleLine::layoutFor(width, label, name, detail, hasText);
        EXPECT_EQ(layout.showsText, expected.showsText) << width;
        EXPECT_EQ(layout.nameWidth, expected.nameWidth) << width;
        EXPECT_EQ(layout.detailWidth, expected.detailWidth) << width;
        EXPECT_EQ(layout.cut, expected.cut) << width;
    }
}

// The result says whether anything shown has changed. A new extra alone is not taken over, so the
// old "x" stays.
TEST(LoadedSampleLine, ChangesOnlyWithNameDetailOrNumber)
{
    LoadedSampleLine line;
    EXPECT_TRUE(line.setContent({"Tight Snare", " (12)", "x", 3}));
    EXPECT_EQ(line.getDescription(), "Tight Snare (12)");
    EXPECT_FALSE(line.setContent({"Tight Snare", " (12)", "another", 3}));
    EXPECT_EQ(line.content().extra, "x");
    EXPECT_TRUE(line.setContent({"Tight Snare", " (12)", "x", 4}));
}

TEST(LoadedSampleLine, PaintsNothingWithoutRoomOrName)
{
    for (const auto& [width, name] :
         {std::pair(LoadedSampleLine::labelWidth() + 8 + 39, "Snare"), std::pair(400, "")}) {
        LoadedSampleLine line;
        line.setSize(width, 24);
        line.setContent({name, name[0] ? "" : " (3)", "", 0});
        const auto image = line.createComponentSnapshot(line.getLocalBounds(), false);
        bool painted = false;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                painted = painted || image.getPixelAt(x, y).getAlpha() != 0;
        EXPECT_FALSE(painted) << width;
    }
}

TEST(LoadedSampleLine, ShowsTheFullNameOnlyWhileItIsCut)
{
    Stage stage(600, 60);
    widgets::B6HoverName tag;
    tag.installOn(stage);
    LoadedSampleLine line;
    stage.show(line, {0, 0, 160, 24});
    line.setContent({"A very long name of a snare sample set", " (24)", "", 1});
    // Where the text begins. The second hover, 4 px before it, falls into the gap after the label
    // and shows no tag.
    const int left = LoadedSampleLine::labelWidth() + 8;

    hover(line, {left + 10, 12});
    EXPECT_TRUE(tag.isVisible());
    EXPECT_EQ(tag.shownText(), "A very long name of a snare sample set (24)");
    hover(line, {left - 4, 12});
    EXPECT_FALSE(tag.isVisible());

    line.setSize(600, 24);
    hover(line, {left + 10, 12});
    EXPECT_FALSE(tag.isVisible());
}

} // namespace
} // namespace bt6::ui::library
