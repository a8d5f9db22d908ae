#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace bt6::ui {

/// A handler of that role without actions, for `createAccessibilityHandler`.
inline std::unique_ptr<juce::AccessibilityHandler> accessibilityFor(juce::Component& component,
                                                                    juce::AccessibilityRole role)
{
    return std::make_unique<juce::AccessibilityHandler>(component, role);
}

/// Sets the component's name and its accessible title, by which screen readers and tests find it.
inline void setNameAndTitle(juce::Component& component, const juce::String& name)
{
    component.setName(name);
    component.setTitle(name);
}

/// The base of a view or control that has a title and a fixed role.
class TitledComponent : public juce::Component {
public:
    explicit TitledComponent(const juce::String& title, juce::AccessibilityRole roleToReport = juce::AccessibilityRole::group)
        : accessibleRole(roleToReport)
    {
        setNameAndTitle(*this, title);
    }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return accessibilityFor(*this, accessibleRole);
    }

private:
    const juce::AccessibilityRole accessibleRole;
};

} // namespace bt6::ui
