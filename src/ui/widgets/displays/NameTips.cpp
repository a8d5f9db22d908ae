#include "ui/widgets/displays/NameTips.h"

namespace bt6::ui {
namespace {

constexpr int nameTipDelayMs = 600;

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

    if (auto* source = dynamic_cast<NameTipSource*>(&component))
        if (auto tip = source->nameTipAt(component.getMouseXYRelative()); tip.isNotEmpty())
            return tip;
    return component.getProperties()[kNameTipProperty].toString();
}

} // namespace widgets
} // namespace bt6::ui
