#pragma once

#include "ui/widgets/sliders/B6RangeRibbon.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <type_traits>

namespace bt6::ui::synthed {

/// Makes every press-drag-release and every double-click on a plot, or on the velocity range, one gesture: the editor
/// opens an undo step at the start and commits it at the end. Message thread.
template <typename V>
class SynthGestureControl : public V {
public:
    using V::V;

    void mouseDown(const juce::MouseEvent& event) override
    {
        if (this->isEnabled() && onGestureStart)
            onGestureStart();
        V::mouseDown(event);
    }

    void mouseUp(const juce::MouseEvent& event) override
    {
        V::mouseUp(event);
        if (onGestureEnd)
            onGestureEnd();
    }

    void mouseDoubleClick(const juce::MouseEvent& event) override
    {
        const bool enabled = this->isEnabled();
        if (enabled && onGestureStart)
            onGestureStart();
        if constexpr (std::is_same_v<V, widgets::B6RangeRibbon>) {
            if (enabled)
                resetNearerEnd(event);
        } else {
            V::mouseDoubleClick(event);
        }
        if (onGestureEnd)
            onGestureEnd();
    }

    std::function<void()> onGestureStart;
    std::function<void()> onGestureEnd;

private:
    /// The end nearer the pointer goes back to 0 % or 100 %, as the ribbon's tooltip says.
    void resetNearerEnd(const juce::MouseEvent& event)
        requires std::is_same_v<V, widgets::B6RangeRibbon>
    {
        const double at = std::clamp(event.position.x * 100.0 / std::max(this->getWidth(), 1), 0.0, 100.0);
        double low = this->lowValue(), high = this->highValue();
        if (std::abs(at - high) <= std::abs(at - low))
            high = 100.0;
        else
            low = 0.0;
        if (low == this->lowValue() && high == this->highValue())
            return;
        this->setRange(low, high);
        if (this->onRangeChange)
            this->onRangeChange(low, high);
    }
};

} // namespace bt6::ui::synthed
