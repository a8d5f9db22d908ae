#pragma once

#include "ui/edit/panels/EnvelopePanel.h"

namespace bt6::ui::edit {

/// The picture of an envelope over its sample: where its parts lie, and how they are painted.
class EnvelopeGraph {
public:
    using Stage = EnvelopePanel::Stage;

    static constexpr int sideMargin = 12;
    static constexpr int fieldsHeight = 42;

    /// A panel this low has no room for the fields.
    static constexpr bool isCompact(int panelHeight) noexcept { return panelHeight < 131; }

    EnvelopeGraph(juce::Rectangle<int> panel, const EnvelopeTimes&, double spanSeconds);

    /// From the start of the sample to the end of the stage. Without an envelope the sample is held to its end.
    static double endOfStageMs(const EnvelopeTimes&, Stage) noexcept;

    double msPerPixel() const noexcept { return 1000.0 * spanSeconds / area.getWidth(); }
    juce::Point<float> positionOf(Stage) const;
    std::optional<Stage> handleAt(juce::Point<float>) const;

    void paint(juce::Graphics&, std::optional<Stage> dragged) const;

private:
    float xOfSeconds(double seconds) const;
    void paintGrid(juce::Graphics&) const;
    void paintOutline(juce::Graphics&) const;
    void paintEnvelope(juce::Graphics&) const;

    const EnvelopeTimes& times;
    const double spanSeconds;
    const juce::Rectangle<float> area; ///< The bars stand on its bottom edge; the time labels lie below.
};

} // namespace bt6::ui::edit
