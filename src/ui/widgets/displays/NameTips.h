#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Name tips are the short names of controls that show only a symbol. They are separate from tooltips.
namespace bt6::ui {

/// The component property that holds a name tip.
inline constexpr const char* kNameTipProperty = "bt6NameTip";

/// Gives the component a name tip.
void setComponentTag(juce::Component&, const juce::String& nameTip);

namespace widgets {

/// A component whose name tip depends on where the pointer rests.
class NameTipSource {
public:
    virtual ~NameTipSource() = default;

    /// Empty for none.
    virtual juce::String nameTipAt(juce::Point<int>) = 0;
};

/// Shows the name tip of the component under the pointer, inside its parent.
class B6NameTipWindow : public juce::TooltipWindow {
public:
    explicit B6NameTipWindow(juce::Component* parent);

    juce::String getTipFor(juce::Component&) override;
};

/// Shows the tooltips of the controls inside its parent, except where a name tip is shown instead, so that no two
/// boxes open at one spot.
class B6TooltipWindow : public juce::TooltipWindow {
public:
    B6TooltipWindow(juce::Component* parent, B6NameTipWindow& nameTips);

    juce::String getTipFor(juce::Component&) override;

private:
    B6NameTipWindow& nameTips;
};

} // namespace widgets
} // namespace bt6::ui
