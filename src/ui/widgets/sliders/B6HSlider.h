#pragma once

#include "ui/widgets/sliders/B6Slider.h"

namespace bt6::ui::widgets {

/// The horizontal slider. It has no readout; owners paint one and lay a `ValueTextHotspot` over it.
class B6HSlider : public B6Slider {
public:
    enum class FillStyle {
        gradient = 0, ///< Amounts.
        bipolar = 1,  ///< From the centre: pitch and speed.
        plain = 2,    ///< Levels and crossfades.
    };

    static constexpr int thumbRadius = 7;

    explicit B6HSlider(const juce::String& name, FillStyle = FillStyle::gradient);

protected:
    void paintControl(juce::Graphics&) override;

private:
    void paintFill(juce::Graphics&, juce::Rectangle<float> track, float thumbX) const;

    const FillStyle fillStyle;
};

} // namespace bt6::ui::widgets
