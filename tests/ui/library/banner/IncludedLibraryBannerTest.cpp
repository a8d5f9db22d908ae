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
    EXPECT_FALSE(banner.setContent(importing));

    importing.note = "Stopping after the current qub.";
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
    EXPECT_FALSE(banner.primaryButton.isEnabled());
    EXPECT_EQ(banner.primaryButton.getRight(), 600 - 14);
    EXPECT_EQ(banner.pauseButton.getRight(), banner.primaryButton.getX() - 8);
    EXPECT_EQ(banner.primaryButton.getY(), 17);
    EXPECT_EQ(banner.primaryButton.getButtonText(), "RESUME");
}

} // namespace
} // namespace bt6::ui::library
