#pragma once

#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::edit {

/// "SAMPLE:" and what the lane has loaded. Short of room it shortens the name and keeps the detail; hovering shows all.
class SampleReadout : public TitledComponent, public juce::TooltipClient {
public:
    SampleReadout();

    /// It is hidden while `full` is empty.
    void setTexts(const juce::String& name, const juce::String& detail, const juce::String& full);

    juce::String getTooltip() override { return fullText; }
    bool hitTest(int x, int y) override { return shownArea().contains(x, y); }
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

private:
    juce::Rectangle<int> valueArea() const;
    juce::Rectangle<int> shownArea() const;
    int nameWidth() const;

    juce::String nameText, detailText, fullText;
};

} // namespace bt6::ui::edit
