#pragma once

#include "ui/synthed/SynthEditOverlay.h"

namespace bt6::ui::synthed {

/// The morph switch in the MORPH card's title row.
class SynthEditOverlay::SkinToggle : public juce::Button {
public:
    SkinToggle();
    void paintButton(juce::Graphics&, bool highlighted, bool down) override;
};

/// "Select..." opens and closes the morph browser.
class SynthEditOverlay::SelectButton : public juce::Button {
public:
    SelectButton();
    void paintButton(juce::Graphics&, bool highlighted, bool down) override;
};

/// Hue across, morph amount down; its picture moves with the editor's clock.
class SynthEditOverlay::Pad : public juce::Component, public juce::SettableTooltipClient {
public:
    explicit Pad(SynthEditOverlay&);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void applyPoint(juce::Point<float>);

    SynthEditOverlay& overlay;
};

/// The eight morph variations in two columns and four rows.
class SynthEditOverlay::Variations : public juce::Component {
public:
    explicit Variations(SynthEditOverlay&);

    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    int hovered = -1;

private:
    void hover(int cell);
    juce::Rectangle<float> cellBounds(int cell) const;

    SynthEditOverlay& overlay;
};

} // namespace bt6::ui::synthed
