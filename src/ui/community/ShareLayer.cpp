/*
 * Hosts one modal card at a time, stretched over the layer and given the keyboard focus. Showing
 * and closing both advance a generation number, which a deferred close compares before it acts.
 */
#include "ui/community/ShareLayer.h"

#include "ui/community/PlainEscape.h"

namespace bt6::ui::community {

ShareLayer::ShareLayer()
{
    setName("Community share");
    setTitle("Community share");
    setVisible(false);
    setWantsKeyboardFocus(true);
}

ShareLayer::~ShareLayer()
{
    card.reset();
    masterReference.clear();
}

void ShareLayer::show(std::unique_ptr<juce::Component> newCard)
{
    ++generation;
    card = std::move(newCard);
    if (card == nullptr) {
        setVisible(false);
        return;
    }
    card->setVisible(true);
    addChildComponent(*card, -1);
    card->setBounds(getLocalBounds());
    setVisible(true);
    toFront(true);
    // When the layer was already visible, setVisible reports no change, so a replacement card has
    // to take the focus here.
    if (isShowing())
        card->grabKeyboardFocus();
}

void ShareLayer::close()
{
    ++generation;
    card.reset();
    setVisible(false);
    if (onClosed)
        onClosed();
}

void ShareLayer::closeLater()
{
    juce::WeakReference<ShareLayer> layer(this);
    // A card may ask for this from its own callback, so it must outlive the call. A show or close
    // before the posted message runs changes the generation and cancels it.
    const auto posted = generation;
    juce::MessageManager::callAsync([layer, posted] {
        if (auto* alive = layer.get(); alive != nullptr && alive->generation == posted)
            alive->close();
    });
}

void ShareLayer::visibilityChanged()
{
    if (isShowing() && card != nullptr)
        card->grabKeyboardFocus();
}

bool ShareLayer::keyPressed(const juce::KeyPress& key)
{
    if (!isPlainEscape(key))
        return true;
    return card != nullptr ? card->keyPressed(key) : true;
}

void ShareLayer::resized()
{
    if (card != nullptr)
        card->setBounds(getLocalBounds());
}

} // namespace bt6::ui::community
