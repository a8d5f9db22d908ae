/*
 * Checks the pixel arithmetic that places the parts of the sample pane. Each test fills in a
 * request with the pane's mode, size and text widths, has the layout computed in one call and
 * compares the rectangles with sums written out by hand. The header comes first, then the row with
 * the disclosure, then the body, where the maps take their height before the list column gets the
 * rest; in Wide mode the lists move to a column of their own.
 */
#include "ui/edit/samples/SamplePaneLayout.h"

#include <gtest/gtest.h>

namespace bt6::ui::edit {
namespace {

// Gives the widths that all tests share, so a test changes only the field it is about. Without
// bannerHeightFor there is no banner.
SamplePaneLayout::Request pane(PaneMode mode, int width, int height, bool mapOpen = true)
{
    return {.width = width,
            .height = height,
            .mode = mode,
            .mapOpen = mapOpen,
            .editQubWidth = 80,
            .tabsWidth = 140,
            .disclosureTextWidth = 110,
            .categoryWidth = 250};
}

TEST(SamplePaneLayout, MapHeightFollowsTheBodyUpToItsCap)
{
    // At a body of 300 the search row costs the map 70 pixels, 126 against 56. When too little is
    // left, as with 90, the map gets 0 and not a sliver. The first row names the tuple type that
    // the braced rows take.
    for (const auto& [mode, body, searchRow, expected] : {std::tuple(PaneMode::Roomy, 300, true, 56),
                                                          {PaneMode::Roomy, 500, true, 172},
                                                          {PaneMode::Roomy, 300, false, 126},
                                                          {PaneMode::Standard, 150, true, 46},
                                                          {PaneMode::Standard, 90, true, 0}})
        EXPECT_EQ(SamplePaneLayout::mapHeightFor(mode, body, true, searchRow), expected) << body;
    EXPECT_EQ(SamplePaneLayout::mapHeightFor(PaneMode::Roomy, 500, false, true), 0);
}

TEST(SamplePaneLayout, HeaderAndDisclosureRowSitAboveTheBody)
{
    const auto layout = SamplePaneLayout::of(pane(PaneMode::Standard, 296, 600));
    // Inner area: x 16, y 12, 270 wide, 582 high.
    EXPECT_EQ(layout.editQub, juce::Rectangle(16 + 270 - 80, 12, 80, 28));
    EXPECT_EQ(layout.tabs, juce::Rectangle(16, 12, 140, 28));
    // The tabs end at 156 and a gap of 6 follows.
    EXPECT_EQ(layout.favourites, juce::Rectangle(16 + 146, 12, 28, 28));
    // The two buttons are placed from the right: 270 - 24 = 246, then another 24 and a gap of 6
    // less for the heatmap, 216.
    EXPECT_EQ(layout.autoPreview, juce::Rectangle(16 + 246, 46, 24, 24));
    EXPECT_EQ(layout.heatmap, juce::Rectangle(16 + 216, 46, 24, 24));
    // 130 is the text width of 110 plus 20.
    EXPECT_EQ(layout.disclosure, juce::Rectangle(16, 46, 130, 24));

    auto withoutEdit = pane(PaneMode::Standard, 296, 600);
    withoutEdit.editQubWidth = 0;
    // More than the inner width of 270, so the tabs have to be cut to leave room for the
    // favourites button and its gap.
    withoutEdit.tabsWidth = 300;
    const auto bare = SamplePaneLayout::of(withoutEdit);
    EXPECT_TRUE(bare.editQub.isEmpty());
    EXPECT_EQ(bare.tabs, juce::Rectangle(16, 12, 270 - 28 - 6, 28)) << "the tabs take the room of EDIT QUB";
    // The body starts at 76 and is 518 high: a map of 172, a gap of 8, then the list column.
    EXPECT_EQ(layout.maps, juce::Rectangle(16, 76, 270, 172));
    EXPECT_EQ(layout.category, juce::Rectangle(16, 256, 250, 28));
    // 256 + 28 for the category + a gap of 8 = 292. The column ends at 594, 6 above the pane's
    // lower edge.
    EXPECT_EQ(layout.rankedList, juce::Rectangle(16, 292, 270, 594 - 292));
    // The search box and file browser share the column with the category and ranked list, so the
    // rectangles overlap. The box is inset by 8 at each side and 3 at the top.
    EXPECT_EQ(layout.searchBox, juce::Rectangle(24, 259, 254, 28));
    EXPECT_EQ(layout.fileBrowser, juce::Rectangle(16, 290, 270, 594 - 290));
}

TEST(SamplePaneLayout, ClosedDisclosureGivesTheListTheWholeBody)
{
    const auto layout = SamplePaneLayout::of(pane(PaneMode::Roomy, 350, 600, false));
    EXPECT_EQ(layout.maps.getHeight(), 0);
    // With no map its gap of 8 goes too, so the column starts right at the body's top.
    EXPECT_EQ(layout.category.getY(), 76);
    EXPECT_EQ(layout.rankedList.getY(), 76 + 36);
}

TEST(SamplePaneLayout, WideModePutsTheListsInASideColumn)
{
    const auto layout = SamplePaneLayout::of(pane(PaneMode::Wide, 660, 600));
    // Inner width 634: a side column of 296 at the right, a gap of 14, 324 for the rest.
    EXPECT_EQ(layout.editQub.getRight(), 16 + 324);
    // Here the map is not capped at 172 but fills the body down to 594.
    EXPECT_EQ(layout.maps, juce::Rectangle(16, 76, 324, 518));
    // The side column starts at 16 + 324 + 14 = 354 and at the top of the inner area, beside the
    // header, not below it.
    EXPECT_EQ(layout.category, juce::Rectangle(16 + 338, 12, 250, 28));
    EXPECT_EQ(layout.rankedList, juce::Rectangle(16 + 338, 48, 296, 582 - 36));
    EXPECT_EQ(layout.fileBrowser, juce::Rectangle(16 + 338, 46, 296, 582 - 34));
}

TEST(SamplePaneLayout, TheBannerHeadsTheListColumnAtItsHeightForThatWidth)
{
    std::vector<int> askedWidths;
    // Notes each width it is asked about, to show that the layout asks with the width of the
    // column and not of the pane.
    const auto heightFor = [&](int width) {
        askedWidths.push_back(width);
        return 120;
    };
    auto standard = pane(PaneMode::Standard, 296, 600);
    standard.bannerHeightFor = heightFor;
    const auto below = SamplePaneLayout::of(standard);
    // The list column starts at 256, below the map; the banner takes 120 of it and a gap of 6.
    EXPECT_EQ(below.banner, juce::Rectangle(16, 256, 270, 120));
    // 256 + 120 + 6 = 382: everything in the column moves down by 126, the file browser included.
    EXPECT_EQ(below.category, juce::Rectangle(16, 382, 250, 28));
    EXPECT_EQ(below.fileBrowser, juce::Rectangle(16, 382 + 34, 270, 594 - 382 - 34));

    auto wide = pane(PaneMode::Wide, 660, 600);
    wide.bannerHeightFor = heightFor;
    EXPECT_EQ(SamplePaneLayout::of(wide).banner, juce::Rectangle(16 + 338, 12, 296, 120));
    // One question for each layout so far. This has to be checked before the cramped layout below
    // adds its own.
    EXPECT_EQ(askedWidths, (std::vector<int>{270, 296}));

    EXPECT_TRUE(SamplePaneLayout::of(pane(PaneMode::Standard, 296, 600)).banner.isEmpty());
    // The body now ends at 294, too short for the map, a banner of 120 and a list, so the list is
    // left with nothing.
    auto cramped = pane(PaneMode::Standard, 296, 300);
    cramped.bannerHeightFor = heightFor;
    const auto squeezed = SamplePaneLayout::of(cramped);
    EXPECT_EQ(squeezed.banner.getBottom(), 294) << "a short pane cuts the banner to the column";
    EXPECT_EQ(squeezed.rankedList.getHeight(), 0);
}

TEST(SamplePaneLayout, TinyPaneHasNoNegativeSizes)
{
    for (const auto mode : {PaneMode::Standard, PaneMode::Roomy, PaneMode::Wide}) {
        // The margins take 26 of the width and 18 of the height, so 20 by 15 would leave -6 by -3
        // if nothing stopped at zero.
        const auto layout = SamplePaneLayout::of(pane(mode, 20, 15));
        for (const auto& area : {layout.editQub, layout.tabs, layout.favourites, layout.disclosure, layout.maps,
                                 layout.searchBox, layout.fileBrowser, layout.category, layout.rankedList}) {
            EXPECT_GE(area.getWidth(), 0);
            EXPECT_GE(area.getHeight(), 0);
        }
    }
}

} // namespace
} // namespace bt6::ui::edit
