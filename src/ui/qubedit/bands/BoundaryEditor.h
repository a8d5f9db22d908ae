#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bt6::ui::qubedit {

/// The handle on one boundary between two neighbouring dynamics bands: a thin line dragged sideways. It reports
/// the drag in velocities and leaves the rules to its owner. Message thread.
class BoundaryEditor : public juce::Component {
public:
    explicit BoundaryEditor(std::int32_t boundaryIndex);
    ~BoundaryEditor() override;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /// Maps an x of the parent (the band content) to a velocity.
    std::function<std::int32_t(float x)> positionToVelocity;
    std::function<void(std::int32_t boundary)> onBeginDrag;
    std::function<void(std::int32_t boundary, std::int32_t velocity)> onDragTo;
    std::function<void(std::int32_t boundary)> onEndDrag;

private:
    std::int32_t boundaryIndex;
};

} // namespace bt6::ui::qubedit
