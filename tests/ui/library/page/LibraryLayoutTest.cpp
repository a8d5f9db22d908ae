/*
 * Builds page requests with exact pixel sizes and checks the rectangles that come back, then
 * checks which panes a library mode shows. LibraryLayout::of is called as a plain function from
 * request to layout, so a test changes one field of its request and asks again. The expected
 * numbers follow from a few margins and gaps, which the tests spell out as sums. The mode tests
 * need no view either: they pass a mode name with two flags, or with a segment count, and compare
 * the answer.
 */
#include "ui/library/page/LibraryLayout.h"
#include "ui/library/page/LibraryModes.h"

#include <gtest/gtest.h>

namespace bt6::ui::library {
namespace {

// The page's margins are 18 left and right in the standard layout, so a content width w needs a page of w + 36.
LibraryLayout::Request pageOfContentWidth(int contentWidth, bool browser)
{
    return {.bounds = {0, 0, contentWidth + 36, 700},
            .browser = browser,
            .stemChipsWidth = 200,
            .editQubWidth = 90,
            .newQubWidth = 90,
            .sampleLabelWidth = 60,
            .categoryWidth = 300};
}

TEST(LibraryLayout, FileBrowserTakesFourTenthsBetweenItsFloorAndHalfTheWidth)
{
    // 564 is the narrow case: four tenths would be 225, the floor lifts that, and half the width
    // caps it at 282. At 1200 and 900 plain four tenths apply, 480 and 360. The first element has
    // to name its type, because the braces after it take theirs from it.
    for (const auto& [content, expected] : {std::pair(564, 282), {1200, 480}, {900, 360}}) {
        const auto layout = LibraryLayout::of(pageOfContentWidth(content, true));
        EXPECT_EQ(layout.fileBrowser.getWidth(), expected) << content;
        EXPECT_EQ(layout.fileBrowser.getRight(), 18 + content) << content;
        // The map gets what the browser and a gap of 12 leave: 1200 - 480 - 12 = 708.
        EXPECT_EQ(layout.browseMap.getWidth(), content - expected - 12) << content;
    }
}

TEST(LibraryLayout, MatchMapLeavesTheRightColumnAndItsGap)
{
    // In the wide case 336 + 12 + 616 = 964. With only 300 the column shrinks to the content and
    // the map's width stops at 0 instead of going negative.
    for (const auto& [content, column, map] : {std::tuple(964, 336, 616), {300, 300, 0}}) {
        const auto layout = LibraryLayout::of(pageOfContentWidth(content, false));
        EXPECT_EQ(layout.rankedList.getWidth(), column) << content;
        EXPECT_EQ(layout.matchMap.getWidth(), map) << content;
        EXPECT_EQ(layout.rankedList.getY(), layout.category.getBottom() + 8) << content;
        EXPECT_EQ(layout.category.getCentreX(), layout.rankedList.getCentreX()) << content;
    }
}

TEST(LibraryLayout, StacksTheHeaderBannersAndSearchRowWithTwelvePixelGaps)
{
    auto request = pageOfContentWidth(964, false);
    request.includedBanner = true;
    request.includedBannerHeight = 50;
    request.importBanner = true;
    const auto layout = LibraryLayout::of(request);
    // Each top is the bottom above it plus 12: the header ends at 16 + 28 = 44, so the first
    // banner starts at 56 and ends at 106, the second runs from 118 to 182, the search row from
    // 194 to 222, and the map starts at 234.
    EXPECT_EQ(layout.autoPreview, juce::Rectangle(18 + 964 - 28, 16, 28, 28));
    EXPECT_EQ(layout.includedBanner, juce::Rectangle(18, 56, 964, 50));
    EXPECT_EQ(layout.importBanner, juce::Rectangle(18, 118, 964, 64));
    EXPECT_EQ(layout.searchRow, juce::Rectangle(18, 194, 964, 28));
    EXPECT_EQ(layout.matchMap.getY(), 234);
    EXPECT_EQ(layout.matchMap.getBottom(), 700 - 14);
}

TEST(LibraryLayout, HeaderDropsBothButtonsWhenEitherDoesNotFit)
{
    // Standard: the row keeps "SAMPLE:" + the chips + 76 at its left. A 964-wide row has 929 after the toggle.
    auto request = pageOfContentWidth(964, false);
    // 929 is 964 less the 28 wide toggle and a gap of 7. Taking off the 336 kept at the left, the
    // 7 between the buttons and the 12 before them leaves 574, so two buttons of 287 fit exactly.
    const int roomForButtons = 929 - (60 + 200 + 76) - 7 - 12;
    request.editQubWidth = roomForButtons / 2;
    request.newQubWidth = roomForButtons - request.editQubWidth;
    auto layout = LibraryLayout::of(request);
    ASSERT_TRUE(layout.showsButtons);
    EXPECT_EQ(layout.newQub.getRight(), 18 + 929);
    EXPECT_EQ(layout.editQub.getRight(), layout.newQub.getX() - 7);
    EXPECT_EQ(layout.loadedLine.getX(), 18 + 200 + 28);
    EXPECT_EQ(layout.loadedLine.getRight(), layout.editQub.getX() - 12);

    // One pixel over the limit is enough to lose both buttons, and the loaded line then runs on to
    // where they ended.
    request.newQubWidth += 1;
    layout = LibraryLayout::of(request);
    EXPECT_FALSE(layout.showsButtons);
    EXPECT_TRUE(layout.editQub.isEmpty());
    EXPECT_TRUE(layout.newQub.isEmpty());
    EXPECT_EQ(layout.loadedLine.getRight(), 18 + 929);

    // A button of width 0 takes both away too, although there is now ample room for the other one.
    request.newQubWidth = 0;
    EXPECT_FALSE(LibraryLayout::of(request).showsButtons);
}

TEST(LibraryLayout, CompactHeaderHoldsTheSearchRowAndAShortLoadedLine)
{
    LibraryLayout::Request request{.bounds = {0, 0, 1432, 300},
                                   .compact = true,
                                   .stemChipsWidth = 200,
                                   .editQubWidth = 90,
                                   .newQubWidth = 90,
                                   .sampleLabelWidth = 60,
                                   .loadedSample = true,
                                   .loadedNaturalWidth = 500,
                                   .searchRowMinWidth = 400};
    // Compact margins are 16, so the content is 1432 - 32 = 1400. Each button takes 90 + 7, which
    // turns 1365 into 1171, and the chips with a gap of 12 leave 959. The loaded line gets 959 / 3
    // = 319 of its natural 500.
    const auto layout = LibraryLayout::of(request);
    // 1400 content; 1365 after the toggle; the buttons and their gaps leave 1171; the chips and their gap 959.
    ASSERT_TRUE(layout.showsButtons);
    EXPECT_EQ(layout.stemChips, juce::Rectangle(16, 16, 200, 28));
    ASSERT_TRUE(layout.showsLoadedLine);
    EXPECT_EQ(layout.loadedLine, juce::Rectangle(228, 16, 319, 28)); // a third of what is left
    EXPECT_EQ(layout.searchRow, juce::Rectangle(559, 16, 959 - 319 - 12, 28));
    EXPECT_EQ(layout.matchMap.getY(), 56);

    request.loadedNaturalWidth = 100; // below the label + 48
    EXPECT_FALSE(LibraryLayout::of(request).showsLoadedLine);
}

TEST(LibraryLayout, FullPageHidesTheHeaderAndGivesTheCommunityTheRest)
{
    LibraryLayout::Request request{.bounds = {0, 0, 1000, 700}, .liveNote = true, .fullPage = true};
    const auto layout = LibraryLayout::of(request);
    EXPECT_FALSE(layout.showsHeader);
    EXPECT_FALSE(layout.showsLiveNote);
    EXPECT_EQ(layout.stemChips, juce::Rectangle(18, 16, 964, 28));
    // The community pane reaches 6 past the standard margins at the left, the right and the
    // bottom, hence x 12, width 976 and height 636.
    EXPECT_EQ(layout.community, juce::Rectangle(12, 56, 976, 700 - 14 - 56 + 6));
}

TEST(LibraryModes, CommunityNeedsTheSideAndTheTermsBeforeItShows)
{
    struct Case {
        const char* mode;
        bool available, agreed;
        ModeVisibility expected;
    };
    // An expected value names only the flag that should be set and leaves the others at their
    // defaults. All four are compared, so a pane that shows in addition fails the test as well.
    for (const auto& [mode, available, agreed, expected] : {
             Case{"map", true, true, {.matchPanes = true}},
             Case{"browser", true, true, {.browserPanes = true}},
             Case{"community", false, true, {.matchPanes = true}},
             Case{"community", true, false, {.termsCard = true}},
             Case{"community", true, true, {.communityPane = true}},
         }) {
        const auto shown = modeVisibility(mode, available, agreed);
        EXPECT_EQ(shown.matchPanes, expected.matchPanes) << mode << available << agreed;
        EXPECT_EQ(shown.browserPanes, expected.browserPanes) << mode << available << agreed;
        EXPECT_EQ(shown.communityPane, expected.communityPane) << mode << available << agreed;
        EXPECT_EQ(shown.termsCard, expected.termsCard) << mode << available << agreed;
    }
}

TEST(LibraryModes, ModeRadioFallsBackToMatchWithoutTheSegment)
{
    // The second argument is the number of segments. Index 2 exists only with three of them, so
    // with two the radio falls back to index 0, as it does for an empty mode name.
    EXPECT_EQ(modeRadioIndex("community", 2), 0);
    EXPECT_EQ(modeRadioIndex("community", 3), 2);
    EXPECT_EQ(modeRadioIndex("browser", 2), 1);
    EXPECT_EQ(modeRadioIndex("", 3), 0);
}

} // namespace
} // namespace bt6::ui::library
