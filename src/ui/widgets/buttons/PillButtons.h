#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The two accent-tinted buttons that leave a page.
namespace bt6::ui::widgets {

/// A chevron and a caption: returns from a page to where the user came from.
class B6BackPill : public juce::Button {
public:
    /// Without an accessible name the text serves as one.
    explicit B6BackPill(const juce::String& text, const juce::String& accessibleName = {});

    void paintButton(juce::Graphics&, bool highlighted, bool down) override;
};

/// A cross: closes a page.
class B6CloseButton : public juce::Button {
public:
    explicit B6CloseButton(const juce::String& name);

    void paintButton(juce::Graphics&, bool highlighted, bool down) override;
};

} // namespace bt6::ui::widgets
