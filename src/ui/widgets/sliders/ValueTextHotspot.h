#pragma once

#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/sliders/B6Slider.h"

namespace bt6::ui::widgets {

/// An invisible area over a painted readout. A double-click on it lets the user type the value.
class ValueTextHotspot : public TitledComponent, public juce::SettableTooltipClient {
public:
    ValueTextHotspot() : TitledComponent("Value", juce::AccessibilityRole::staticText)
    {
        setTooltip("Double-click to type a value");
    }

    /// Without `action`, a double-click opens the slider's own entry.
    void attach(B6Slider& slider, const juce::String& label, std::function<void()> action = {})
    {
        setNameAndTitle(*this, label.isEmpty() ? "Value" : label + " value");
        onOpen = action ? std::move(action) : [&slider] { slider.openValueEntry(); };
    }

    void mouseDoubleClick(const juce::MouseEvent&) override
    {
        if (onOpen)
            onOpen();
    }

private:
    std::function<void()> onOpen;
};

} // namespace bt6::ui::widgets
