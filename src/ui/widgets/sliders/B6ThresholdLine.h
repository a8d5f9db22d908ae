#pragma once

#include "ui/widgets/services/Accessibility.h"

#include <functional>
#include <optional>

namespace bt6::ui::widgets {

/// A dashed, labelled line that is dragged up and down to set a level between −96 and 0 dB.
/// Its owner places it as a band around the line, sets the public fields and repaints.
class B6ThresholdLine : public TitledComponent {
public:
    enum class Variant { Threshold = 0, Detail = 1 };

    B6ThresholdLine(const juce::String& name, Variant);

    double getValue() const noexcept { return valueDb; }

    /// Any notification is synchronous.
    void setValue(double db, juce::NotificationType);
    void setDoubleClickReturnValue(double db) noexcept { resetDb = db; }

    /// Names the lane in the label and in the accessible title.
    void setTag(const juce::String&);

    /// Pulls the value into −63.2 to −11.6 dB, or to −35.6 dB with the raised floor.
    void setRaisedFloor(bool);

    /// Keeps the line inside a rounded area of its own coordinates; an empty area lifts the limit.
    void setClip(juce::Rectangle<int> area, float radius);

    /// From a press on the unlocked line to its release.
    bool isDragging() const noexcept { return dragging; }

    juce::String labelText() const;

    /// The label's box when shifted left by `offset`; a negative one stands for `labelOffset`.
    juce::Rectangle<float> labelBounds(float offset = -1.0f) const;

    bool hitTest(int x, int y) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void enablementChanged() override { repaint(); }
    void paint(juce::Graphics&) override;

    std::optional<float> lineY; ///< Half the height when not set.
    float labelOffset = 0.0f;
    bool locked = false;

    /// From the pointer's share of the parent's height, 0 at the top, to decibels. A drag needs it.
    std::function<double(double share)> valueFromPosition;
    std::function<void(double db)> onValueChange;
    std::function<void(const juce::MouseEvent&)> onRightClick;
    std::function<void()> onReset;

private:
    float lineLevel() const { return lineY.value_or(static_cast<float>(getHeight()) / 2.0f); }
    bool isContextClick(const juce::MouseEvent& event) const { return onRightClick && event.mods.isPopupMenu(); }
    float lockWidth() const;
    void paintLine(juce::Graphics&) const;
    void paintLabel(juce::Graphics&) const;

    const Variant variant;
    double valueDb = -41.6;
    double resetDb = -48.0;
    juce::String tag;
    bool raisedFloor = false;
    bool dragging = false;
    juce::Rectangle<int> clipArea;
    float clipRadius = 0.0f;

    // Hit testing asks for the label's box on every mouse move.
    mutable juce::String measuredLabel;
    mutable float measuredWidth = 0.0f;
};

} // namespace bt6::ui::widgets
