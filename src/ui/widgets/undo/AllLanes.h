#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Holding Alt while moving a control changes the same parameter on all six lanes.
namespace bt6::ui {

/// The same parameter on the other five lanes, in lane order; empty for an id that belongs to no lane.
std::vector<std::string> siblingLaneParamIds(std::string_view id);

/// The tooltip with the all-lanes hint on a line of its own, once.
juce::String withAllLanesHint(const juce::String& tooltip);
void addAllLanesDragHint(juce::SettableTooltipClient&);

/// Two linked dots.
void paintAllLanesBadge(juce::Graphics&, juce::Rectangle<float> badge);

/// Follows the Alt key and the pointer for one control, and repaints it when its badge comes or goes.
class AllLanesKey {
public:
    /// `enabled` is the control's own flag: while it is clear, Alt changes nothing.
    AllLanesKey(juce::Component& control, const bool& enabled, std::function<void()> onGestureChange = {});

    bool isHeld() const noexcept { return altHeld; }

    void mouseOver(const juce::MouseEvent& event) { update(event.mods, true); }
    void mouseLeft(const juce::MouseEvent& event) { update(event.mods, false); }
    void modifiersChanged(juce::ModifierKeys modifiers) { update(modifiers, hovering); }

    /// In the control's top right corner, while Alt is held over it.
    void paintBadge(juce::Graphics&) const;

private:
    bool showsBadge() const noexcept { return enabled && hovering && altHeld; }
    void update(juce::ModifierKeys, bool nowHovering);

    juce::Component& control;
    const bool& enabled;
    const std::function<void()> onGestureChange;
    bool hovering = false;
    bool altHeld = false;
};

} // namespace bt6::ui
