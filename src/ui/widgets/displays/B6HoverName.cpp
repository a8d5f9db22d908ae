/*
 * Implements a single tag per host view that components inside it share. The free functions climb
 * from a component to the nearest marked host, find the tag among its children and pass the call
 * on. While shown, the tag listens to its current target, so that it can hide itself when the
 * target goes away. One target is tracked at a time.
 */
#include "ui/widgets/displays/B6HoverName.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::widgets {
namespace {

constexpr const char* hostProperty = "bt6HoverNameHost";
constexpr int padding = 6;
constexpr int hostMargin = 4;

juce::Rectangle<int> tagBounds(juce::Rectangle<int> item, juce::Rectangle<int> anchor, int hostWidth,
                               const juce::String& text, const juce::Font& font)
{
    const int anchorRight = anchor.isEmpty() ? -1 : anchor.getRight();
    // The padding puts the tag's text exactly over the item's. An item at 100 with text 80 wide
    // gives a tag from 94, 92 wide; an anchor ending at 220 widens it to 126, so that it ends at
    // 220 too.
    const int wantedWidth = std::max(textWidthCeil(text, font) + 2 * padding, anchorRight - item.getX() + padding);
    const int width = std::min(wantedWidth, std::max(hostWidth - 2 * hostMargin, 0));
    // Near the right edge the tag slides left: in a host 180 wide, that 92-wide tag starts at 84
    // instead of 94. The left margin wins if both cannot be kept.
    const int x = std::max(hostMargin, std::min(hostWidth - width - hostMargin, item.getX() - padding));
    if (!anchor.isEmpty())
        return {x, anchor.getY(), width, anchor.getHeight()};

    const int height = std::max(item.getHeight(), static_cast<int>(std::ceil(font.getHeight())) + 8);
    return {x, item.getCentreY() - height / 2, width, height};
}

} // namespace

B6HoverName::B6HoverName() : TitledComponent("Hover name", juce::AccessibilityRole::ignored), font(makeFont(type::body))
{
    // The pointer must go on reaching the item beneath, or showing the tag would end the hover
    // that called for it.
    setInterceptsMouseClicks(false, false);
    setAlwaysOnTop(true);
}

B6HoverName::~B6HoverName()
{
    // The target may outlive the tag and must not keep a pointer to it as a listener.
    stopTracking();
}

void B6HoverName::installOn(juce::Component& host)
{
    host.getProperties().set(hostProperty, true);
    host.addChildComponent(this);
}

void B6HoverName::showFor(juce::Component& newTarget, juce::Component& host, juce::Rectangle<int> item,
                          const juce::String& newText, const juce::Font& newFont, juce::Colour newColour,
                          juce::Rectangle<int> anchor)
{
    if (target != &newTarget) {
        stopTracking();
        target = &newTarget;
        target->addComponentListener(this);
    }

    // The tag is a child of the host, so its bounds are worked out in the host's coordinates.
    const auto bounds = tagBounds(host.getLocalArea(target, item), host.getLocalArea(target, anchor), host.getWidth(),
                                  newText, newFont);
    // Repeated calls with the same content, as from mouse moves, cost no repaint.
    if (isVisible() && bounds == getBounds() && newText == text && newColour == colour && newFont == font)
        return;

    text = newText;
    font = newFont;
    colour = newColour;
    setBounds(bounds);
    toFront(false);
    setVisible(true);
    repaint();
}

void B6HoverName::hideFor(const juce::Component& component)
{
    // A late call from a former target must not hide the tag that another component has since
    // taken over.
    if (target != &component)
        return;
    stopTracking();
    setVisible(false);
}

void B6HoverName::stopTracking()
{
    if (auto* tracked = std::exchange(target, nullptr))
        tracked->removeComponentListener(this);
}

void B6HoverName::componentVisibilityChanged(juce::Component& component)
{
    // This is called for showing as well as hiding.
    if (!component.isVisible())
        hideFor(component);
}

void B6HoverName::paint(juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat();
    fillAndStrokeThemed(g, box, cornerRadiusFor(box), ThemeColour::popup, ThemeColour::outline);
    g.setColour(colour);
    g.setFont(font);
    g.drawText(text, getLocalBounds().reduced(padding, 0), juce::Justification::centredLeft, true);
}

juce::Component* findHoverNameHost(juce::Component& component)
{
    auto* candidate = &component;
    while (candidate != nullptr && !candidate->getProperties().contains(hostProperty))
        candidate = candidate->getParentComponent();
    return candidate;
}

B6HoverName* findHoverName(juce::Component& host)
{
    for (auto* child : host.getChildren())
        if (auto* tag = dynamic_cast<B6HoverName*>(child))
            return tag;
    return nullptr;
}

void showHoverNameFor(juce::Component& target, juce::Rectangle<int> item, const juce::String& text,
                      const juce::Font& font, juce::Colour colour, juce::Rectangle<int> anchor)
{
    if (auto* host = findHoverNameHost(target))
        if (auto* tag = findHoverName(*host))
            tag->showFor(target, *host, item, text, font, colour, anchor);
}

void hideHoverNameFor(juce::Component& target)
{
    if (auto* host = findHoverNameHost(target))
        if (auto* tag = findHoverName(*host))
            tag->hideFor(target);
}

} // namespace bt6::ui::widgets
