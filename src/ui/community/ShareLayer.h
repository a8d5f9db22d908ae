#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace bt6::ui::community {

/// The overlay that hosts the community's modal cards over the whole editor, one at a time. Showing a card destroys
/// the one before; a deferred close does nothing once another card was shown or the layer was closed. Every key
/// that reaches the layer is consumed; plain Escape is offered to the card. Message thread.
class ShareLayer : public juce::Component {
public:
    ShareLayer();
    ~ShareLayer() override;

    /// Shows `newCard` over the whole layer; an empty pointer hides the layer without `onClosed`.
    void show(std::unique_ptr<juce::Component> newCard);
    /// Destroys the card, hides the layer and calls `onClosed`.
    void close();
    /// Closes once the current message has been handled, unless the card changed in the meantime.
    void closeLater();

    juce::Component* currentCard() const noexcept { return card.get(); }

    /// Called after every `close`, never on destruction.
    std::function<void()> onClosed;

    void visibilityChanged() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

private:
    std::unique_ptr<juce::Component> card;
    std::int32_t generation = 0;
    juce::WeakReference<ShareLayer>::Master masterReference;
    friend class juce::WeakReference<ShareLayer>;
};

} // namespace bt6::ui::community
