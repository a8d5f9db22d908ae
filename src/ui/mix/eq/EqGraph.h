#pragma once

#include "ui/mix/eq/EqGeometry.h"

// The layers of an EQ's graph, from the back to the front.
namespace bt6::ui::mix {

void paintEqGrid(juce::Graphics&, const EqGeometry&);

/// 0 dB is the top edge and -84 dB the bottom edge.
void paintEqSpectrum(juce::Graphics&, const EqGeometry&, const SpectrumScope&);

/// The curves of the bands and of their sum. They change far less often than the spectrum behind them, so their
/// outlines are kept.
class EqCurves {
public:
    explicit EqCurves(const EqGeometry&);

    void paint(juce::Graphics&, int lane) const;

private:
    struct Shape {
        juce::Path path;
        std::uint8_t alpha;
    };

    void addStroke(const juce::Path& curve, float thickness, std::uint8_t alpha);

    std::vector<Shape> shapes;
};

void paintEqNode(juce::Graphics&, const EqGeometry&, int band, bool underPointer);

/// The band's values in a box beside its node.
void paintEqReadout(juce::Graphics&, const EqGeometry&, int band);

} // namespace bt6::ui::mix
