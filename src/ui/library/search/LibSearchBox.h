#pragma once

#include "ui/widgets/theme/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bt6::ui::library {

/// A one-line search field with a drawn magnifier and a hint while it is empty. Message thread.
class LibSearchBox : public juce::Component, private juce::TextEditor::Listener, private Theme::Listener {
public:
    LibSearchBox();
    ~LibSearchBox() override;

    /// Shown while the field is empty.
    void setPlaceholder(const juce::String&);
    const juce::String& getPlaceholder() const noexcept { return placeholder; }

    /// Replaces the text without calling `onTextChanged`.
    void setTextIfDifferent(const juce::String&);
    juce::String getText() const { return editor.getText(); }

    juce::TextEditor& field() noexcept { return editor; }

    void paintOverChildren(juce::Graphics&) override;
    void resized() override;

    /// After every edit, with the whole text.
    std::function<void(const juce::String&)> onTextChanged;

private:
    void textEditorTextChanged(juce::TextEditor&) override;
    void themeChanged() override;

    juce::TextEditor editor;
    juce::String placeholder;
};

/// The magnifier drawn over the field's left end, for a box of that size.
juce::Path magnifierPath(float width, float height);

} // namespace bt6::ui::library
