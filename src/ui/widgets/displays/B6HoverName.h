#pragma once

#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::widgets {

/// Shows the full name of an item whose own drawing has no room for it. A view installs one on itself; any component
/// inside that view may then borrow it. The tag goes when that component is hidden, moved elsewhere or deleted.
class B6HoverName : public TitledComponent, private juce::ComponentListener {
public:
    B6HoverName();
    ~B6HoverName() override;

    /// Marks the host and adds the tag to it, hidden.
    void installOn(juce::Component& host);

    /// Lays the tag over `item`. A non-empty `anchor` fixes its top and height and the least it covers to the right.
    /// Both rectangles are in the target's coordinates.
    void showFor(juce::Component& target, juce::Component& host, juce::Rectangle<int> item, const juce::String& text,
                 const juce::Font&, juce::Colour, juce::Rectangle<int> anchor = {});

    /// Hides the tag if it describes this component.
    void hideFor(const juce::Component&);

    const juce::String& shownText() const noexcept { return text; }

    void paint(juce::Graphics&) override;

private:
    void stopTracking();
    void componentVisibilityChanged(juce::Component&) override;
    void componentParentHierarchyChanged(juce::Component& moved) override { hideFor(moved); }
    void componentBeingDeleted(juce::Component& deleted) override { hideFor(deleted); }

    juce::Component* target = nullptr;
    juce::String text;
    juce::Font font;
    juce::Colour colour;
};

/// The nearest host at or above the component, or null.
juce::Component* findHoverNameHost(juce::Component&);

/// The host's tag, or null.
B6HoverName* findHoverName(juce::Component& host);

/// `showFor` on the tag of the target's host, if there is one.
void showHoverNameFor(juce::Component& target, juce::Rectangle<int> item, const juce::String& text, const juce::Font&,
                      juce::Colour, juce::Rectangle<int> anchor = {});

void hideHoverNameFor(juce::Component& target);

} // namespace bt6::ui::widgets
