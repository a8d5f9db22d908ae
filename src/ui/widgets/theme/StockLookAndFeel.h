#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::widgets {

/// JUCE's stock look for the standalone program's own windows (its file choosers and their alerts), with the alert
/// icon drawn as `drawAlertBoxWithIconInside` draws it. Message thread.
class StockLookAndFeel : public juce::LookAndFeel_V4 {
public:
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
};

/// Draws an alert box as JUCE's stock look does, but with its icon whole inside the column that the alert window keeps
/// free left of its text, instead of reaching past the box's corner and under the text. Message thread.
void drawAlertBoxWithIconInside(juce::LookAndFeel_V4& look, juce::Graphics&, juce::AlertWindow&, juce::TextLayout&);

} // namespace bt6::ui::widgets
