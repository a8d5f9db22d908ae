#pragma once

#include "ui/widgets/overlay/PromptCard.h"

namespace bt6::ui::shell {

/// Asks before a re-detection that would discard edits. Return declines, like Escape.
class RedetectConfirmPrompt : public widgets::PromptCard {
public:
    struct Hooks {
        juce::String body; ///< What would be lost.
        std::function<void(bool confirmed)> onAnswer;
        std::function<void()> onDismissed;
    };

    explicit RedetectConfirmPrompt(Hooks);

    void paint(juce::Graphics&) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress&) override;

private:
    void answer(bool confirmed);

    const std::function<void(bool)> onAnswer;
    juce::TextLayout body;
    widgets::B6Button redetectButton{"RE-DETECT"};
    widgets::B6Button cancelButton{"CANCEL", widgets::B6Button::Variant::Primary};
};

} // namespace bt6::ui::shell
