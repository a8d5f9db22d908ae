#pragma once

#include "ui/synthed/wells/SynthWell.h"

#include <optional>

namespace bt6::ui::synthed {

/// What the two filter plots share: frequency across on a logarithmic axis, a percent up, both set by a drag and reset
/// by a double-click.
class ResponseWell : public SynthWell {
public:
    ResponseWell(const juce::String& name, std::string_view tooltip);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;

    juce::Slider* xKnob = nullptr; ///< in kHz
    juce::Slider* yKnob = nullptr; ///< in %

protected:
    /// The background, the frequency grid and the 0 dB line; the plot to draw in, or none without a record.
    std::optional<logic::PlotArea> paintFrame(juce::Graphics&) const;
};

/// "LP", "BP" or "HP".
juce::String modeText(int mode);

} // namespace bt6::ui::synthed
