#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::synthed {

/// The colours that the morph switch and the variation cells share.
namespace morphskin {
constexpr juce::uint32 onFill = 0xFF54EAFF, offFill = 0xFF172124;
constexpr juce::uint32 onText = 0xFF0A0E0F, hoverText = 0xFFE1F0F3, offText = 0xFF869BA0;
constexpr juce::uint32 hoverOutline = 0x8054EAFF;

inline juce::Colour whiteAt(juce::uint8 alpha)
{
    return juce::Colours::white.withAlpha(alpha);
}
} // namespace morphskin

/// The morph switch in the MORPH card's title row.
class SkinToggle : public juce::Button {
public:
    SkinToggle();
    void paintButton(juce::Graphics&, bool highlighted, bool down) override;
};

/// "Select..." opens and closes the morph browser.
class SelectButton : public juce::Button {
public:
    SelectButton();
    void paintButton(juce::Graphics&, bool highlighted, bool down) override;
};

} // namespace bt6::ui::synthed
