/*
 * Declares the interactive EQ graph, which owns the EqStage it edits and caches the curves it
 * draws until the size, the bands or the selection change.
 */
#pragma once

#include "ui/mix/eq/EqGraph.h"
#include "ui/mix/scopes/ScopeView.h"

namespace bt6::ui::mix {

/// The graph of one EQ: the live spectrum, the response, and a node to drag for each band that is on.
class EqView final : public ScopeView, public juce::SettableTooltipClient {
public:
    EqView(StripHost&, int lane, bool preStage);
    ~EqView() override;

    // Made anew for each use, so it fits the present size; it refers to `stage` and must not
    // outlive the view.
    EqGeometry geometry() const { return {stage, static_cast<float>(getWidth()), static_cast<float>(getHeight())}; }

    void paint(juce::Graphics&) override;
    void resized() override { curves.reset(); }
    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override { setHoverBand(std::nullopt); }
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override { finishDrag(); }
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed(const juce::KeyPress&) override;

    EqStage stage;

private:
    // Where the pointer went down and what the band was then; moves are measured from both.
    struct Drag {
        int band;
        juce::Point<float> from;
        dsp::EqBand start;
    };

    void vizTick(double) override;
    SpectrumScope& analysedSpectrum();
    void setHoverBand(std::optional<int>);
    void finishDrag();
    void showBandMenu(int band);
    void paintGraph(juce::Graphics&);

    std::optional<Drag> drag;
    std::optional<int> hoverBand;
    // Empty from a change until the next paint.
    std::optional<EqCurves> curves;
};

} // namespace bt6::ui::mix
