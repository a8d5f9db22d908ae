#pragma once

#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::shell {

/// A notice that covers the whole editor until it is acknowledged. It never removes itself; its owner's callbacks do.
class EditorNotice6 : public TitledComponent {
public:
    /// With one button, "OK".
    EditorNotice6(const juce::String& title, const juce::String& body, std::function<void()> onPrimary);

    /// Renames the main button and adds a second one that puts the matter off.
    void setButtons(const juce::String& primaryCaption, const juce::String& secondaryCaption,
                    std::function<void()> onSecondary);

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    juce::Rectangle<int> cardBounds() const;

    const juce::String title, body;
    widgets::B6Button primaryButton{"OK", widgets::B6Button::Variant::Primary};
    widgets::B6Button laterButton{"LATER"};
};

} // namespace bt6::ui::shell
