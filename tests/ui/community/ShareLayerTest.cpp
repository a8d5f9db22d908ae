/*
 * Checks how a layer owns one card at a time: showing replaces the old card, closing can be posted
 * to the message loop, and keys stop at the layer. A card reports its destruction through a flag,
 * so the tests can tell when ownership ended. Posted closes run in test::pumpPending(), so results
 * of closeLater() are checked after it.
 */
#include "ui/community/ShareLayer.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace bt6::ui::community {
namespace {

/// A card that counts the Escapes it was asked about and says when it is gone.
struct Card : juce::Component {
    explicit Card(bool& gone) : gone(gone) {}
    ~Card() override { gone = true; }
    bool keyPressed(const juce::KeyPress&) override
    {
        // Counts each key that reaches the card. Returning false lets a test see whether the layer
        // passes the card's answer on.
        ++escapes;
        return false;
    }
    bool& gone;
    int escapes = 0;
};

TEST(ShareLayer, ADeferredCloseLeavesANewerCardAloneAndClosesOnce)
{
    juce::Component editor;
    ShareLayer layer;
    // addChildComponent leaves the layer hidden, so the visibility checked below comes from
    // show().
    editor.addChildComponent(layer);
    layer.setBounds(0, 0, 400, 300);
    int closed = 0;
    layer.onClosed = [&] { ++closed; };

    // These flags are declared after the layer and go out of scope before it. A card writes its
    // flag when destroyed, so both cards must be gone before the test returns.
    bool firstGone = false, secondGone = false;
    layer.show(std::make_unique<Card>(firstGone));
    EXPECT_TRUE(layer.isVisible());
    EXPECT_EQ(layer.currentCard()->getBounds(), juce::Rectangle<int>(0, 0, 400, 300));
    // The posted close was meant for the first card. show() destroys that card at once, and the
    // close must then find nothing to do.
    layer.closeLater();
    layer.show(std::make_unique<Card>(secondGone));
    EXPECT_TRUE(firstGone);
    test::pumpPending();
    EXPECT_FALSE(secondGone);
    EXPECT_TRUE(layer.isVisible());
    EXPECT_EQ(closed, 0);

    layer.setBounds(0, 0, 500, 320);
    EXPECT_EQ(layer.currentCard()->getBounds(), juce::Rectangle<int>(0, 0, 500, 320));

    // Two posted closes for the same card end in one onClosed call.
    layer.closeLater();
    layer.closeLater();
    test::pumpPending();
    EXPECT_TRUE(secondGone);
    EXPECT_FALSE(layer.isVisible());
    EXPECT_EQ(closed, 1);
}

TEST(ShareLayer, AnEmptyShowHidesWithoutOnClosedAndAGoneLayerIgnoresItsClose)
{
    ShareLayer layer;
    int closed = 0;
    layer.onClosed = [&] { ++closed; };
    bool gone = false;
    layer.show(std::make_unique<Card>(gone));
    layer.show(nullptr);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(layer.isVisible());
    EXPECT_EQ(closed, 0);

    auto doomed = std::make_unique<ShareLayer>();
    doomed->closeLater();
    doomed.reset();
    test::pumpPending(); // must not reach the destroyed layer
}

TEST(ShareLayer, EveryKeyIsConsumedAndOnlyPlainEscapeReachesTheCard)
{
    ShareLayer layer;
    bool gone = false;
    auto owned = std::make_unique<Card>(gone);
    // The layer takes ownership below; this pointer is valid until close().
    auto* card = owned.get();
    layer.show(std::move(owned));
    EXPECT_TRUE(layer.keyPressed(juce::KeyPress('a')));
    EXPECT_TRUE(layer.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE(layer.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ(card->escapes, 0);
    // False is the card's own answer, handed through. Once the card is closed, the same key is
    // consumed by the layer.
    EXPECT_FALSE(layer.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(card->escapes, 1);
    layer.close();
    EXPECT_TRUE(layer.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
}

} // namespace
} // namespace bt6::ui::community
