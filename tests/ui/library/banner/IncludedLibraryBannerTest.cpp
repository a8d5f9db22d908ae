/*
 * Pins down how the library banner turns its content into visibility, button places, height and
 * shortened text. Apart from the text-cutting test, each test builds its own banner without a
 * window, passes content through setContent and reads back child components or computed sizes. No
 * state is shared between tests, so a changed pixel constant shows up only in the tests that spell
 * it out.
 */
#include "ui/library/banner/IncludedLibraryBanner.h"

#include <gtest/gtest.h>

namespace bt6::ui::library {
namespace {

TEST(IncludedLibraryBanner, AsksForALayoutOnlyWhenItAppearsOrGoes)
{
    IncludedLibraryBanner banner;
    banner.setBounds(0, 0, 600, 64);
    IncludedLibraryBanner::Content importing{.visible = true,
                                             .primaryEnabled = true,
                                             .progress = 0.25f,
                                             .title = "Importing qubs",
                                             .note = "Imported 1 of 4 so far.",
                                             .primaryText = "STOP"};
    EXPECT_TRUE(banner.setContent(importing));
    EXPECT_TRUE(banner.isVisible());
    // The result tells whether visibility changed, so equal content gives false here. The next
    // call changes both texts and still gives false, because the banner stays on show.
    EXPECT_FALSE(banner.setContent(importing));

    importing.note = "Stopping after the current qub.";
    // An empty button text hides the button instead of leaving a blank one.
    importing.primaryText = {};
    EXPECT_FALSE(banner.setContent(importing));
    EXPECT_FALSE(banner.primaryButton.isVisible());
    EXPECT_FALSE(banner.pauseButton.isVisible());

    importing.visible = false;
    EXPECT_TRUE(banner.setContent(importing));
    EXPECT_FALSE(banner.isVisible());
}

TEST(IncludedLibraryBanner, ButtonsSitAtTheRightInTheirOrder)
{
    IncludedLibraryBanner banner;
    banner.setBounds(0, 0, 600, 64);
    banner.setContent({.visible = true, .showPause = true, .title = "Included QUB library", .primaryText = "RESUME"});
    EXPECT_TRUE(banner.primaryButton.isVisible());
    // The content leaves primaryEnabled unset, so the button shows its text but takes no clicks.
    EXPECT_FALSE(banner.primaryButton.isEnabled());
    // The right margin is 14, which puts this edge at 586. Pause sits to the left with a gap of 8.
    EXPECT_EQ(banner.primaryButton.getRight(), 600 - 14);
    EXPECT_EQ(banner.pauseButton.getRight(), banner.primaryButton.getX() - 8);
    EXPECT_EQ(banner.primaryButton.getY(), 17);
    EXPECT_EQ(banner.primaryButton.getButtonText(), "RESUME");
}

TEST(IncludedLibraryBanner, GrowsWithItsLinesAndNeverBelowItsNormalHeight)
{
    using Lines = std::vector<std::pair<juce::String, juce::String>>;
    const Lines four{{"Alpha", "1 MB"}, {"Beta", ""}, {"Gamma", ""}, {"and 1 more", ""}};
    const struct {
        Lines lines;
        juce::String note;
        int height;
    } cases[]{{{}, "A note", 64}, {{{"Alpha", ""}}, "", 64}, {four, "Download paused.", 125}, {four, "", 108}};
    // The heights fit 40 plus 17 for each line, with the note counted as one more line and 64 as
    // the floor. One line comes to 57 and is raised to 64, four lines give 108, and four with a
    // note give 125.
    for (const auto& [lines, note, height] : cases) {
        IncludedLibraryBanner banner;
        banner.setContent({.visible = true, .title = "Update available", .note = note, .lines = lines});
        EXPECT_EQ(banner.preferredHeight(), height) << lines.size() << " lines";
    }
}

TEST(IncludedLibraryBanner, CutsALongLineToFitBesideItsDetail)
{
    const auto font = makeFont({13.5f, 400, 0.0f});
    const juce::String longText = "An uncommonly long name for a kit of drums";
    const auto cut = fitWithEllipsis(longText, font, 120.0f);
    ASSERT_GT(textWidth(longText, font), 120.0f) << cut;
    EXPECT_TRUE(cut.endsWith(juce::String::fromUTF8("\xe2\x80\xa6")));
    EXPECT_LE(textWidth(cut, font), 120.0f);
    // The cut must keep as much as fits. Its length counts the ellipsis as one character, so a
    // substring of that length holds one more original character than the cut kept. With the
    // ellipsis added, that text has to be too wide.
    EXPECT_GT(textWidth(longText.substring(0, cut.length()) + juce::String::fromUTF8("\xe2\x80\xa6"), font), 120.0f);
    EXPECT_EQ(fitWithEllipsis("Kit", font, 120.0f), "Kit");
}

TEST(IncludedLibraryBanner, TheCloseGlyphHidesAndTheStackedFormMakesRoomForALongTitle)
{
    IncludedLibraryBanner banner;
    banner.stacked = true;
    int hidden = 0;
    banner.onHide = [&] { ++hidden; };
    banner.setContent({.visible = true,
                       .progress = 0.5f,
                       .title = "Update available to your sample library",
                       .primaryText = "DOWNLOAD",
                       .closable = true,
                       .lines = {{"Alpha", ""}, {"Beta", ""}}});
    banner.setBounds(0, 0, 200, 300);
    const auto m = banner.stackedMetrics(200);
    // At 200 wide the title wraps to two lines of 20. Two text lines of 17 from 50 end at 84, and
    // a gap of 8 puts the buttons at 92. At 900 the title needs one line.
    EXPECT_EQ(m.titleHeight, 40);
    EXPECT_EQ(m.textTop, 50);
    EXPECT_EQ(m.textHeight, 34);
    EXPECT_EQ(m.buttonsTop, 92);
    EXPECT_EQ(m.progressTop, 130);
    EXPECT_EQ(m.totalHeight, 142);
    EXPECT_EQ(banner.primaryButton.getY(), 92);
    EXPECT_EQ(banner.stackedMetrics(900).titleHeight, 20);

    ASSERT_TRUE(banner.closeGlyph.isVisible());
    EXPECT_EQ(banner.closeGlyph.getBounds(), juce::Rectangle(200 - 38, 8, 24, 24));
    banner.closeGlyph.triggerClick();
    // triggerClick only posts a message, so onHide runs once the message loop has turned.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(hidden, 1);
}

} // namespace
} // namespace bt6::ui::library
