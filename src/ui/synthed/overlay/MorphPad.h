#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::synthed {

class MorphCard;

/// Hue across, morph amount down; its picture moves with the editor's clock. Message thread.
class Pad : public juce::Component, public juce::SettableTooltipClient {
public:
    explicit Pad(MorphCard&);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void applyPoint(juce::Point<float>);

    MorphCard& card;
};

/// The eight morph variations in two columns and four rows. Message thread.
class Variations : public juce::Component {
public:
    explicit Variations(MorphCard&);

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

    MorphCard& card;
};

} // namespace bt6::ui::synthed
