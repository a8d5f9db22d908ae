#pragma once

#include "ui/widgets/buttons/B6Button.h"

#include <functional>
#include <string>

namespace bt6::ui::community {

/// The question "Open the QUB editor": a body text, LOAD AND EDIT and CANCEL, over a scrim that covers its owner.
/// The owner sets the two answers. Message thread.
class EditorAskCard : public juce::Component {
public:
    EditorAskCard();
    ~EditorAskCard() override = default;

    void setBody(const std::string& text);
    const juce::String& bodyText() const noexcept { return body; }

    /// The centred panel of the card.
    juce::Rectangle<int> panelBounds() const;

    void paint(juce::Graphics&) override;
    void resized() override;

    std::function<void()> onAccept;
    std::function<void()> onCancel;

private:
    juce::String body;
    widgets::B6Button loadAndEdit{"LOAD AND EDIT", widgets::B6Button::Variant::Primary};
    widgets::B6Button cancel{"CANCEL"};
};

/// The card as the share layer shows it on its own: plain Escape cancels it.
class FixAskCard final : public EditorAskCard {
public:
    bool keyPressed(const juce::KeyPress&) override;
};

} // namespace bt6::ui::community
