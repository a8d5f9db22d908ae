#pragma once

#include "ui/widgets/sliders/SliderTouchTarget.h"
#include "ui/widgets/sliders/ValueEntry.h"
#include "ui/widgets/theme/Theme.h"
#include "ui/widgets/undo/AllLanes.h"

#include <optional>

namespace bt6::ui::widgets {

/// What the knob, the fader and the horizontal slider share: the touch target, the right-click menu, typed values and
/// the all-lanes gesture. Every way of changing the value runs between `onDragStart` and `onDragEnd`.
class B6Slider : public juce::Slider {
public:
    using Formatter = std::function<juce::String(double)>;

    void setAccentLane(int lane);
    void setUnit(const juce::String&);
    void setValueFormatter(Formatter);

    /// The value that a double-click returns to. So does an Alt-click, unless Alt means all lanes.
    void setDefaultValue(double);

    /// Without the unit.
    juce::String valueText(double value) const;

    void openValueEntry();

    /// Also adds the hint to the tooltip, so set that first.
    void enableAllLanesDrag();
    bool isAllLanesGesture() const noexcept { return allLanesEnabled && allLanesKey.isHeld(); }

    /// For a slider that is rebound between a lane and data that other lanes do not have.
    void setAllLanesCapable(bool capable) noexcept { allLanesEnabled = capable; }

    /// Ends a drag or a typed entry that is under way. For owners that are about to rebind the slider to other data.
    void cancelInteraction();

    void paint(juce::Graphics&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void modifierKeysChanged(const juce::ModifierKeys&) override;
    bool keyPressed(const juce::KeyPress&) override;

    /// When `isAllLanesGesture` changes.
    std::function<void()> onAllLanesChange;

    juce::String unit;
    TypedValueMapping toValue;
    int accentLane = noAccentLane;

protected:
    B6Slider(const juce::String& name, SliderStyle);

    virtual void paintControl(juce::Graphics&) = 0;

    /// The readout while there is no formatter.
    virtual juce::String plainValueText(double value) const;

    /// The name under which values are typed.
    virtual juce::String entryLabel() const { return getTitle(); }

    bool isTypingValue() const noexcept { return valueEntry.isOpen(); }

    /// Where the value lies in the range, from 0 to 1, ignoring any skew.
    float linearProportion() const;

private:
    void showValueMenu();

    Formatter formatter;
    std::optional<juce::MouseEvent> press; ///< Drags count only while this is set.
    bool allLanesEnabled = false;
    AllLanesKey allLanesKey;
    ValueEntry valueEntry;
    SliderTouchTarget touchTarget{*this};
};

} // namespace bt6::ui::widgets
