/*
 * Checks the sign-in card from the typed fields to the caller's answer. The fixture shows the card
 * in a ShareLayer with a handler that records what was asked and keeps the answer callback, so
 * each test decides when and how the request ends. A refusal text keeps the card open, while an
 * empty answer closes it.
 */
#include "ui/community/cards/SignInCard.h"

#include "support/MessageLoop.h"
#include "support/gui/Controls.h"

#include <gtest/gtest.h>

namespace bt6::ui::community {
namespace {

namespace gui = bt6::test;

struct SignIn : testing::Test {
    SignIn()
    {
        layer.setBounds(0, 0, 900, 600);
        showSignInCard(layer, [this](std::string email, std::string password, SignInCard::Answer done) {
            asked.push_back(email + "/" + password);
            answer = std::move(done);
        });
        // The layer owns the card, so this pointer dangles once the card has closed. The cast
        // gives null if the layer holds something else.
        card = dynamic_cast<SignInCard*>(layer.currentCard());
    }

    ShareLayer layer;
    SignInCard* card = nullptr;
    std::vector<std::string> asked;
    SignInCard::Answer answer;
};

TEST_F(SignIn, ThePasswordLeavesTheFieldAtOnceAndARefusalIsShown)
{
    ASSERT_NE(card, nullptr);
    card->email.setText(" me@example.com ");
    gui::click(card->signInButton);
    EXPECT_TRUE(asked.empty()) << "no password yet";

    card->password.setText("secret");
    gui::click(card->signInButton);
    // The second click comes while the first request is unanswered and must not ask again.
    gui::click(card->signInButton);
    // The spaces around the address are trimmed before it is handed over.
    ASSERT_EQ(asked, std::vector<std::string>{"me@example.com/secret"});
    EXPECT_TRUE(card->password.isEmpty());
    EXPECT_TRUE(card->isBusy());

    answer(std::string("The store didn't accept that e-mail address and password."));
    EXPECT_FALSE(card->isBusy());
    EXPECT_EQ(card->currentRefusal(), "The store didn't accept that e-mail address and password.");
    EXPECT_NE(layer.currentCard(), nullptr);
}

TEST_F(SignIn, ASignInOrCancelLeavesTheLayer)
{
    card->email.setText("me@example.com");
    card->password.setText("secret");
    // Return in the password field submits like the button.
    gui::pressKey(card->password, juce::KeyPress::returnKey);
    ASSERT_EQ(asked.size(), 1u);
    answer(std::nullopt);
    // The loop is pumped before the check so that a posted close can run; the Escape case below
    // does the same.
    test::pumpPending();
    EXPECT_EQ(layer.currentCard(), nullptr);

    showSignInCard(layer, [](std::string, std::string, SignInCard::Answer) {});
    EXPECT_NE(layer.currentCard(), nullptr);
    EXPECT_TRUE(gui::pressKey(*layer.currentCard(), juce::KeyPress::escapeKey));
    test::pumpPending();
    EXPECT_EQ(layer.currentCard(), nullptr);
}

} // namespace
} // namespace bt6::ui::community
