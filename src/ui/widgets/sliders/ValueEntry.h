#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace bt6::ui::widgets {

/// Turns a typed number into a slider value; empty when they are the same.
using TypedValueMapping = std::function<double(double)>;

/// A one-line field that opens over a slider and sets the typed value as one gesture. It must not outlive the slider.
class ValueEntry {
public:
    /// Does nothing for a disabled slider or an empty range.
    void open(juce::Slider&, const juce::String& initialText, const juce::String& label, const juce::String& unit,
              TypedValueMapping = {});

    /// False when the text is unreadable; the field then stays open.
    bool commit();

    /// Sets nothing.
    void close();

    bool isOpen() const noexcept { return editor != nullptr; }

private:
    std::unique_ptr<juce::TextEditor> editor;
    juce::Slider* slider = nullptr;
    juce::String initialText;
    TypedValueMapping toValue;
};

/// "0 – 100 ms".
juce::String rangeHintText(const juce::Slider&, const juce::String& unit);

/// The right-click menu of a slider. The entry must live as long as the slider.
void showSliderValueMenu(ValueEntry&, juce::Slider&, const juce::String& currentText, const juce::String& label,
                         const juce::String& unit, const juce::String& defaultText, TypedValueMapping = {});

} // namespace bt6::ui::widgets
