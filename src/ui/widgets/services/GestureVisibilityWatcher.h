#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bt6::ui::widgets {

/// Unlike `Component::isShowing`, this does not ask for a window.
inline bool isVisibleWithParents(const juce::Component& component)
{
    for (const auto* each = &component; each != nullptr; each = each->getParentComponent())
        if (!each->isVisible())
            return false;
    return true;
}

/// Tells a control that it has gone from view, because the release that would end its gesture may then never come.
class GestureVisibilityWatcher final : private juce::ComponentMovementWatcher {
public:
    GestureVisibilityWatcher(juce::Component& watched, std::function<void()> onGone)
        : ComponentMovementWatcher(&watched), control(watched), endGesture(std::move(onGone))
    {}

private:
    using ComponentMovementWatcher::componentMovedOrResized;

    void componentMovedOrResized(bool, bool) override {}
    void componentPeerChanged() override { componentVisibilityChanged(); }
    void componentVisibilityChanged(juce::Component&) override { componentVisibilityChanged(); }

    void componentVisibilityChanged() override
    {
        if (!isVisibleWithParents(control))
            endGesture();
    }

    void componentParentHierarchyChanged(juce::Component& changed) override
    {
        ComponentMovementWatcher::componentParentHierarchyChanged(changed);
        if (control.getParentComponent() != nullptr && changed.getParentComponent() != nullptr)
            componentVisibilityChanged();
        else
            endGesture();
    }

    juce::Component& control;
    const std::function<void()> endGesture;
};

} // namespace bt6::ui::widgets
