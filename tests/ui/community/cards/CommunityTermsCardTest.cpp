/*
 * Checks the community terms card in its two presentations: panel size at several window sizes,
 * the height of its text body, and which callback each button or key leads to. Setting the card's
 * size lays out the panel, viewport, body and buttons, so every geometry check follows a setSize
 * call.
 */
#include "ui/community/cards/CommunityTermsCard.h"

#include "support/gui/Controls.h"

#include <gtest/gtest.h>

namespace bt6::ui::community {
namespace {

namespace gui = bt6::test;
using Presentation = CommunityTermsCard::Presentation;

TEST(CommunityTermsCard, TheOverlayPanelKeepsItsMarginsAndLimits)
{
    CommunityTermsCard card(Presentation::overlay);
    struct Case {
        int width, height;
    };
    // The 40 × 40 case is smaller than two margins of 24. The limits then fall back to the middle:
    // x at least min(24, 20) = 20 and bottom at most max(16, 20) = 20.
    for (const auto& c : {Case{1600, 1200}, Case{900, 400}, Case{500, 300}, Case{40, 40}}) {
        card.setSize(c.width, c.height);
        const auto panel = card.panelBounds();
        EXPECT_LE(panel.getWidth(), 760) << c.width;
        EXPECT_LE(panel.getHeight(), 720) << c.width;
        EXPECT_GE(panel.getX(), std::min(24, c.width / 2)) << c.width;
        EXPECT_LE(panel.getBottom(), std::max(c.height - 24, c.height / 2)) << c.width;
    }
    card.setSize(1600, 1200);
    // A tall window fits the whole text; a short one scrolls it.
    EXPECT_LT(card.panelBounds().getHeight(), 720);
    // 640 is the text width inside the widest panel of 760, so the body must have exactly the
    // height measured for it.
    EXPECT_EQ(card.body.getHeight(), card.body.measure(640));
    card.setSize(900, 400);
    // 400 less a margin of 24 above and below gives 352.
    EXPECT_EQ(card.panelBounds().getHeight(), 352);
    EXPECT_GT(card.body.getHeight(), card.viewport.getHeight());

    CommunityTermsCard inPage(Presentation::inPage);
    inPage.setSize(800, 500);
    // In the page the panel keeps 6 pixels free at the left, right and bottom and none at the top:
    // 800 - 12 = 788 and 500 - 6 = 494.
    EXPECT_EQ(inPage.panelBounds(), juce::Rectangle<int>(6, 0, 788, 494));
}

TEST(CommunityTermsCard, TheBodyIsMeasuredAgainOnlyForAnotherWidth)
{
    CommunityTermsCard::Body body;
    const int wide = body.measure(640);
    EXPECT_EQ(body.measure(640), wide);
    // The same text wraps into more lines when narrower, so its height grows.
    EXPECT_GT(body.measure(300), wide);
    EXPECT_TRUE(body.getDescription().endsWith(CommunityTermsCard::footer));
    // The description joins the sections with a blank line and puts each heading on its own line
    // above its text.
    EXPECT_TRUE(body.getDescription().contains("\n\nUsing community QUBs\nYou're free"));
}

TEST(CommunityTermsCard, EscapeAndTheButtonsReportTheChoice)
{
    CommunityTermsCard card(Presentation::overlay);
    card.setSize(900, 700);
    int agreed = 0, notNow = 0;
    card.onAgree = [&] { ++agreed; };
    card.onNotNow = [&] { ++notNow; };
    gui::click(card.agreeButton);
    gui::click(card.notNowButton);
    EXPECT_TRUE(gui::pressKey(card, juce::KeyPress::escapeKey));
    EXPECT_FALSE(gui::pressKey(card, juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier));
    // Return leaves the buttons alone and reaches the card, which ignores it while no button has the focus.
    EXPECT_FALSE(card.agreeButton.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_FALSE(card.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(agreed, 1);
    // One from the button and one from the plain Escape; Escape with Shift is left unhandled.
    EXPECT_EQ(notNow, 2);
    // The buttons end with the text column, 640 wide and centred in the card: 450 + 320 = 770.
    EXPECT_EQ(card.agreeButton.getRight(), 900 / 2 + 640 / 2);
    EXPECT_EQ(card.notNowButton.getRight(), card.agreeButton.getX() - 10);
}

} // namespace
} // namespace bt6::ui::community
