#pragma once

#include "ui/qubedit/sample/SampleEditor.h"

namespace bt6::ui::qubedit {

/// The zoomable waveform of the sample editor: trim edges and fade tabs to drag, the ruler, the playhead.
/// Message thread.
class SampleEditor::Wave : public juce::Component, public juce::SettableTooltipClient {
public:
    enum Target { None = 0, TrimStart = 1, TrimEnd = 2, FadeInTab = 3, FadeOutTab = 4, Empty = 5 };

    static constexpr int rulerHeight = 18;
    static constexpr int grabPixels = 7;

    explicit Wave(SampleEditor& owner);

    /// What a press at that point would drag.
    int targetAt(juce::Point<float> point) const;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseMagnify(const juce::MouseEvent&, float scaleFactor) override;
    void paint(juce::Graphics&) override;

private:
    double xOf(double frame) const;
    double tabX(double frame) const;
    double frameAt(double x) const;
    std::int64_t fadeInFrames() const;
    std::int64_t fadeOutFrames() const;
    void paintLanes(juce::Graphics&);
    void paintRuler(juce::Graphics&);
    void paintFades(juce::Graphics&);
    void paintHandles(juce::Graphics&);

    SampleEditor& editor;
    int drag = None;
    int hover = None;
    State pressedState;
    double pressedViewStart = 0.0;
};

/// The whole sample in a 48 px strip with the visible window: click to jump, drag to scroll. Message thread.
class SampleEditor::Overview : public juce::Component {
public:
    explicit Overview(SampleEditor& owner);

    void mouseMove(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;

private:
    SampleEditor& editor;
    double pressedViewStart = 0.0;
    bool grabbedWindow = false;
};

} // namespace bt6::ui::qubedit
