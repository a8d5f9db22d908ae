/*
 * Chooses which of two tip windows speaks for a component. Name tips come from a NameTipSource or
 * a component property, and the tooltip window stays silent wherever the name window has an
 * answer.
 */
#include "ui/widgets/displays/NameTips.h"

namespace bt6::ui {
namespace {

constexpr int nameTipDelayMs = 600;
/// The usual wait before a tooltip.
constexpr int tooltipDelayMs = 700;

} // namespace

void setComponentTag(juce::Component& component, const juce::String& nameTip)
{
    component.getProperties().set(kNameTipProperty, nameTip);
}

namespace widgets {

B6NameTipWindow::B6NameTipWindow(juce::Component* parent) : TooltipWindow(parent, nameTipDelayMs)
{
    setName("Name tips");
    setOpaque(false);
}

juce::String B6NameTipWindow::getTipFor(juce::Component& component)
{
    if (component.isCurrentlyBlockedByAnotherModalComponent())
        return {};

    // A source with no tip at this spot falls through to the component's own property, which reads
    // as empty text when unset.
    if (auto* source = dynamic_cast<NameTipSource*>(&component))
        if (auto tip = source->nameTipAt(component.getMouseXYRelative()); tip.isNotEmpty())
            return tip;
    return component.getProperties()[kNameTipProperty].toString();
}

// The name window is held by reference and must outlive this one.
B6TooltipWindow::B6TooltipWindow(juce::Component* parent, B6NameTipWindow& names)
    : TooltipWindow(parent, tooltipDelayMs), nameTips(names)
{
    setName("Tooltips");
    // The box has rounded corners.
    setOpaque(false);
}

juce::String B6TooltipWindow::getTipFor(juce::Component& component)
{
    if (nameTips.getTipFor(component).isNotEmpty())
        return {};
    return TooltipWindow::getTipFor(component);
}

} // namespace widgets
} // namespace bt6::ui
