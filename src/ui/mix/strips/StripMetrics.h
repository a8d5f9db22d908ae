#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What lines the master strip up with the channel strips.
namespace bt6::ui::mix {

inline constexpr int panelGap = 7;
inline constexpr int stripTitleHeight = 20;
inline constexpr int compactFaderColumnWidth = 76;

inline juce::Rectangle<int> stripInterior(juce::Rectangle<int> strip)
{
    strip.removeFromTop(9);
    strip.removeFromBottom(11);
    return strip.reduced(8, 0);
}

/// Centres a fader and its meter side by side in `area`, as high as it is.
inline void placeFaderAndMeter(juce::Component& fader, juce::Component& meter, juce::Rectangle<int> area)
{
    area = area.withSizeKeepingCentre(45, area.getHeight());
    fader.setBounds(area.removeFromLeft(34));
    meter.setBounds(area.removeFromRight(6));
}

} // namespace bt6::ui::mix
