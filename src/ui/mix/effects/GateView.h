#pragma once

#include "ui/mix/scopes/ScopeView.h"

namespace bt6::ui::mix {

/// A lane's recent level as bars, coloured by how far the gate was open, under a threshold line that can be dragged.
class GateView final : public ScopeView {
public:
    GateView(StripHost&, int lane);
    ~GateView() override;

    void paint(juce::Graphics&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;

private:
    float yOf(float db) const;
    bool isOnLine(juce::Point<float>) const;
    void finishDrag();
    void paintBars(juce::Graphics&) const;
    void paintLine(juce::Graphics&) const;
    void paintLabel(juce::Graphics&) const;

    const std::string parameterId;
    float thresholdDb = 0.0f;
    std::optional<float> grabOffset; ///< From the line to the pointer, during a drag.
    juce::ParameterAttachment attachment;
};

} // namespace bt6::ui::mix
