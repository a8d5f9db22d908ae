#pragma once

#include "ui/widgets/sliders/B6Slider.h"

namespace bt6::ui::widgets {

/// The vertical fader. A range that reaches below zero gets a decibel scale.
class B6Fader : public B6Slider {
public:
    explicit B6Fader(const juce::String& name);

protected:
    void paintControl(juce::Graphics&) override;

private:
    void paintScale(juce::Graphics&, juce::Rectangle<float> groove);
    void paintThumb(juce::Graphics&, juce::Rectangle<float> thumb) const;
};

} // namespace bt6::ui::widgets
