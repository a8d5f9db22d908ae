#pragma once

#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::shell {

/// A right-aligned line in the accent colour that a left click follows. It is hidden while it has no text.
class LinkText : public TitledComponent {
public:
    LinkText(const juce::String& name, const TypeSpec& textStyle)
        : TitledComponent(name, juce::AccessibilityRole::hyperlink), style(textStyle)
    {
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
    }

    /// The text is also the accessible title.
    void setText(const juce::String& text)
    {
        if (text != getTitle())
            repaint();
        setTitle(text);
        setVisible(text.isNotEmpty());
    }

    void paint(juce::Graphics& g) override
    {
        paintText(g, getTitle(), style, ThemeColour::accent, getLocalBounds(), juce::Justification::centredRight,
                  Overflow::Ellipsis);
    }

    void mouseUp(const juce::MouseEvent& event) override
    {
        if (onClick && event.mods.isLeftButtonDown() && getLocalBounds().contains(event.getPosition()))
            onClick();
    }

    std::function<void()> onClick;

private:
    const TypeSpec style;
};

} // namespace bt6::ui::shell
