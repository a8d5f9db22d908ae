#pragma once

#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/sliders/SliderTouchTarget.h"
#include "ui/widgets/theme/Theme.h"

#include <functional>
#include <optional>

namespace bt6::ui::widgets {

/// A thin bar that edits a range, or a single value, between 0 and 100.
class B6RangeRibbon : public TitledComponent, public juce::SettableTooltipClient {
public:
    enum class Variant {
        Range,  ///< Two whole numbers at least four apart; starts as 0 to 100.
        Single, ///< One continuous value, the low one; starts at 100.
    };
    enum class Thumb { Low, High };

    B6RangeRibbon(const juce::String& name, Variant);

    void setLane(int lane);

    /// Runs no callback.
    void setRange(double low, double high);

    double lowValue() const noexcept { return low; }
    double highValue() const noexcept { return high; }

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    std::function<void(double low, double high)> onRangeChange;
    std::function<void(double value)> onSingleChange;
    std::function<void(const juce::MouseEvent&)> onSingleDragStart;
    std::function<void()> onSingleDragEnd;

private:
    double valueAt(const juce::MouseEvent&) const;
    void moveTo(double newLow, double newHigh);

    const Variant variant;
    int lane = noAccentLane;
    double low, high;
    std::optional<Thumb> dragged;
    SliderTouchTarget touchTarget{*this};
};

} // namespace bt6::ui::widgets
