#pragma once

#include "ui/widgets/buttons/B6Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bt6::ui::community {

/// The confirmation card of the my-shares page for an unshare or a delete: it dims the whole page and centres a
/// card with a title, a body, the error of the last attempt and two buttons. It knows nothing of shares: the page
/// hands it its texts and busy state on every refresh and listens to its two callbacks. Message thread.
class UnshareDialog : public juce::Component {
public:
    static constexpr int cardWidth = 460, cardHeight = 176, cardHeightWithNote = 216;

    UnshareDialog(const juce::String& confirmText, const juce::String& name);
    ~UnshareDialog() override;

    std::function<void()> onConfirm;
    /// CANCEL, Escape and a click beside the card.
    std::function<void()> onCancel;

    /// Both buttons are enabled exactly while not busy.
    void setContent(juce::String title, juce::String body, juce::String note, bool busy);
    const juce::String& titleText() const noexcept { return title; }
    const juce::String& bodyText() const noexcept { return body; }
    const juce::String& noteText() const noexcept { return note; }
    juce::Rectangle<int> cardBounds() const;

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;
    bool keyPressed(const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    widgets::B6Button confirmButton;
    widgets::B6Button cancelButton{"CANCEL"};

private:
    juce::String title, body, note;
};

} // namespace bt6::ui::community
