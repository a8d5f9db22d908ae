#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::widgets {

/// Makes a small control easier to hit: an invisible sibling, five pixels larger on every side, hands it the mouse.
/// Real components always win, and neighbouring targets split their overlap by nearness.
class SliderTouchTarget final : private juce::ComponentListener {
public:
    /// A member of the slider that it serves.
    explicit SliderTouchTarget(juce::Component& slider);
    ~SliderTouchTarget() override;

    /// Whether the component is the invisible margin of some slider.
    static bool isSurface(const juce::Component* component) { return dynamic_cast<const Surface*>(component) != nullptr; }

private:
    class Surface final : public juce::Component {
    public:
        explicit Surface(juce::Component& slider);

        bool hitTest(int x, int y) override;
        void mouseMove(const juce::MouseEvent&) override;
        void mouseEnter(const juce::MouseEvent&) override;
        void mouseExit(const juce::MouseEvent& event) override { slider.mouseExit(onSlider(event)); }
        void mouseDown(const juce::MouseEvent& event) override { slider.mouseDown(onSlider(event)); }
        void mouseDrag(const juce::MouseEvent& event) override { slider.mouseDrag(onSlider(event)); }
        void mouseUp(const juce::MouseEvent& event) override { slider.mouseUp(onSlider(event)); }
        void mouseDoubleClick(const juce::MouseEvent& event) override { slider.mouseDoubleClick(onSlider(event)); }
        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void modifierKeysChanged(const juce::ModifierKeys& modifiers) override { slider.modifierKeysChanged(modifiers); }

        juce::Component& slider;

    private:
        juce::MouseEvent onSlider(const juce::MouseEvent& event) const { return event.getEventRelativeTo(&slider); }
        bool isActive() const { return slider.isVisible() && slider.isEnabled(); }
        int squaredDistanceTo(juce::Point<int> inParent) const;
        bool yieldsTo(juce::Component& sibling, bool siblingIsEarlier, juce::Point<int> inParent) const;
    };

    void sync();
    void componentMovedOrResized(juce::Component&, bool, bool) override { sync(); }
    void componentVisibilityChanged(juce::Component&) override { sync(); }
    void componentParentHierarchyChanged(juce::Component&) override { sync(); }

    Surface surface;
};

} // namespace bt6::ui::widgets
