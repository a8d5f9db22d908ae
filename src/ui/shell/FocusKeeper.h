#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::shell {

/// Whether the user is typing into a text field.
bool textEditorHasFocus();

/// Keeps the keyboard inside the shell and off its buttons, so that Space and the other shortcuts always arrive.
class FocusKeeper final : private juce::Timer, private juce::MouseListener, private juce::ComponentListener {
public:
    explicit FocusKeeper(juce::Component& shell);
    ~FocusKeeper() override;

    /// Takes the keyboard for the shell as soon as its window has it, even from a text field.
    void reclaim();

private:
    void startIfUnfocused();
    void timerCallback() override;
    void mouseUp(const juce::MouseEvent&) override;
    void componentVisibilityChanged(juce::Component&) override { startIfUnfocused(); }
    void componentParentHierarchyChanged(juce::Component&) override { startIfUnfocused(); }

    juce::Component& shell;
    bool reclaiming = false;
};

} // namespace bt6::ui::shell
