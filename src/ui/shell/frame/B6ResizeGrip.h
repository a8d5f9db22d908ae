#pragma once

#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::shell {

/// The corner handle that scales the editor around it, keeping the design's proportions.
class B6ResizeGrip : public TitledComponent {
public:
    static constexpr int size = 18;

    B6ResizeGrip();

    bool hitTest(int x, int y) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

private:
    /// In the outermost component's coordinates, which stay put while the shell and the grip are scaled.
    int pointerX(const juce::MouseEvent& event) { return event.getEventRelativeTo(getTopLevelComponent()).x; }
    /// The largest editor width whose window still fits its screen's height; any width off the screen.
    static double widestOnScreen(juce::Component& editor);

    int startWidth = 0;
    int startX = 0;
};

} // namespace bt6::ui::shell
