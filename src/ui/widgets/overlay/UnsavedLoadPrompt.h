#pragma once

#include "ui/widgets/overlay/PromptCard.h"

#include <string>

namespace bt6::ui::shell {
namespace unsavedload {

enum class Answer { Save = 0, Discard = 1, Cancel = 2 };

struct PromptFacts {
    std::string question;
    bool needsName = false; ///< The set can only be saved under a new name.
    std::string suggestedName;
};

} // namespace unsavedload

/// Asks what to do with a lane's unsaved edits before another set is loaded over them.
class UnsavedLoadPrompt : public widgets::PromptCard {
public:
    struct Hooks {
        juce::String question;
        bool needsName = false; ///< Saving asks for a name first.
        juce::String suggestedName;

        /// The name is a legal file name without ".qub"; it is empty unless one was asked for.
        std::function<void(unsavedload::Answer, const std::string& name)> onAnswer;
        std::function<void()> onClosed; ///< Destroyed without an answer.
    };

    explicit UnsavedLoadPrompt(Hooks);

    void paint(juce::Graphics&) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress&) override;

private:
    void requestSave();
    void focusNameField();
    void answer(unsavedload::Answer, const juce::String& name = {});

    const Hooks hooks;
    widgets::B6Button saveButton{"SAVE", widgets::B6Button::Variant::Primary};
    widgets::B6Button discardButton{"DON'T SAVE"};
    widgets::B6Button cancelButton{"CANCEL"};
    juce::TextEditor nameEditor;
};

} // namespace bt6::ui::shell
