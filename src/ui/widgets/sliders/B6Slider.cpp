/*
 * Routes mouse, wheel and modifier events through allLanesKey before juce::Slider acts on them. A
 * press that is not a right-click is stored in `press`, and drags reach the base class only while
 * it is there, so a menu click or cancelInteraction cuts off the drags that follow. Text for the
 * readout, the typed entry and the menu comes from valueText. Subclasses draw through
 * paintControl, while paint adds the disabled look and the badge around it.
 */
#include "ui/widgets/sliders/B6Slider.h"

#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/text/ValueText.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::widgets {

// The callback looks up onAllLanesChange when it runs, so owners may set it after construction.
B6Slider::B6Slider(const juce::String& name, SliderStyle style)
    : Slider(style, NoTextBox), allLanesKey(*this, allLanesEnabled, [this] {
          if (onAllLanesChange)
              onAllLanesChange();
      })
{
    setNameAndTitle(*this, name);
    setWantsKeyboardFocus(true);
}

void B6Slider::setAccentLane(int lane)
{
    accentLane = lane;
    repaint();
}

void B6Slider::setUnit(const juce::String& text)
{
    unit = text;
    repaint();
}

void B6Slider::setValueFormatter(Formatter newFormatter)
{
    formatter = std::move(newFormatter);
    repaint();
}

void B6Slider::setDefaultValue(double value)
{
    // An empty modifier switches off the single-click reset, which leaves Alt free for the
    // all-lanes gesture.
    setDoubleClickReturnValue(true, value, allLanesEnabled ? juce::ModifierKeys::noModifiers : juce::ModifierKeys::altModifier);
}

juce::String B6Slider::valueText(double value) const
{
    // An empty formatter brings back plainValueText.
    return formatter ? formatter(value) : plainValueText(value);
}

juce::String B6Slider::plainValueText(double value) const
{
    return formatValueText(value, 2);
}

float B6Slider::linearProportion() const
{
    const double length = getMaximum() - getMinimum();
    // An empty range gives 0 and avoids a division by zero. In a range of -12 to 12, a value of 6
    // gives 0.75.
    return length > 0.0 ? static_cast<float>(std::clamp((getValue() - getMinimum()) / length, 0.0, 1.0)) : 0.0f;
}

void B6Slider::openValueEntry()
{
    valueEntry.open(*this, valueText(getValue()), entryLabel(), unit, toValue);
}

void B6Slider::showValueMenu()
{
    const auto defaultText = isDoubleClickReturnEnabled() ? valueText(getDoubleClickReturnValue()) : juce::String();
    showSliderValueMenu(valueEntry, *this, valueText(getValue()), entryLabel(), unit, defaultText, toValue);
}

void B6Slider::enableAllLanesDrag()
{
    // Alt must neither switch to velocity dragging nor reset the value.
    allLanesEnabled = true;
    setVelocityModeParameters(1.0, 1, 0.0, false);
    // Keeps the present reset value and changes only its modifier, so setDefaultValue may be
    // called before or after this method.
    setDoubleClickReturnValue(isDoubleClickReturnEnabled(), getDoubleClickReturnValue(), juce::ModifierKeys::noModifiers);
    addAllLanesDragHint(*this);
}

void B6Slider::cancelInteraction()
{
    valueEntry.close();
    if (press) {
        // The copy outlives the reset. `press` is cleared first because Slider::mouseUp can run
        // the owner's drag-end callback; a nested cancel then finds no press and does not end the
        // drag twice.
        const auto event = *press;
        press.reset();
        Slider::mouseUp(event);
    }
}

void B6Slider::paint(juce::Graphics& g)
{
    const ScopedDisabledLayer layer(g, *this);
    paintControl(g);
    allLanesKey.paintBadge(g);
}

void B6Slider::mouseMove(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
    Slider::mouseMove(event);
}

void B6Slider::mouseEnter(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
    Slider::mouseEnter(event);
}

void B6Slider::mouseExit(const juce::MouseEvent& event)
{
    allLanesKey.mouseLeft(event);
    Slider::mouseExit(event);
}

void B6Slider::mouseDown(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
    // Returns without storing a press, so moving the mouse with the right button down does not
    // change the value.
    if (event.mods.isPopupMenu())
        return showValueMenu();

    press.emplace(event);
    Slider::mouseDown(event);
}

void B6Slider::mouseDrag(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
    if (press)
        Slider::mouseDrag(event);
}

void B6Slider::mouseUp(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
    press.reset();
    Slider::mouseUp(event);
}

void B6Slider::mouseDoubleClick(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
    // A right double-click must not reset the value.
    if (!event.mods.isPopupMenu())
        Slider::mouseDoubleClick(event);
}

void B6Slider::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    allLanesKey.mouseOver(event);
    Slider::mouseWheelMove(event, wheel);
}

void B6Slider::modifierKeysChanged(const juce::ModifierKeys& modifiers)
{
    allLanesKey.modifiersChanged(modifiers);
    Slider::modifierKeysChanged(modifiers);
}

bool B6Slider::keyPressed(const juce::KeyPress& key)
{
    using Key = juce::KeyPress;
    // Comparing with a bare key code matches only when no modifier is held, so Shift with an arrow
    // goes on to the parent.
    const bool isPlainArrow = key == Key::leftKey || key == Key::rightKey || key == Key::upKey || key == Key::downKey;
    if (!isPlainArrow || !isEnabled())
        return false;

    // Brackets the key's change with a drag start and end, so owners see it as one complete
    // gesture.
    const ScopedDragNotification gesture(*this);
    return Slider::keyPressed(key);
}

} // namespace bt6::ui::widgets
