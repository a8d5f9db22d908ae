/*
 * Declares a toggle button that can also tell its owner whether a click was meant for all lanes,
 * which it does only while allLanesEnabled is set.
 */
#pragma once

#include "ui/widgets/undo/AllLanes.h"

namespace bt6::ui::widgets {

/// The on/off switch.
class B6Toggle : public juce::ToggleButton {
public:
    explicit B6Toggle(const juce::String& name);

    /// Owners ask while they handle the click.
    bool isAllLanesGesture() const noexcept { return allLanesEnabled && allLanesKey.isHeld(); }

    void paintButton(juce::Graphics&, bool highlighted, bool down) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void modifierKeysChanged(const juce::ModifierKeys&) override;

    bool allLanesEnabled = false;

private:
    // Members are initialised in declaration order, so the flag must stay above this line to have
    // its value when it is passed on.
    AllLanesKey allLanesKey{*this, allLanesEnabled};
};

} // namespace bt6::ui::widgets
