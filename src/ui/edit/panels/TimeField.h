#pragma once

#include "ui/widgets/sliders/SliderTouchTarget.h"
#include "ui/widgets/sliders/ValueEntry.h"

namespace bt6::ui::edit {

/// A named time in milliseconds that is dragged sideways or typed.
class TimeField : public juce::Slider {
public:
    /// `middleMs` lies in the middle of the travel. `offText` stands in for the value while the envelope is off.
    TimeField(const juce::String& name, juce::Range<double> rangeMs, double middleMs, juce::String offText);

    /// Without notification.
    void show(double ms, bool off);

    /// Closes the typed entry, and ignores the rest of a drag.
    void cancelInteraction();

    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override { openValueEntry(); }

private:
    void openValueEntry();

    const juce::String offText;
    bool showsOff = false;
    bool dragBlocked = false;
    widgets::ValueEntry valueEntry;
    widgets::SliderTouchTarget touchTarget{*this};
};

} // namespace bt6::ui::edit
