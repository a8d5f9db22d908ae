/*
 * A slider that draws its own name and value. The owner sets it through `show`; the user drags it
 * through the base class or opens the typed entry. `dragBlocked`, set anew by each press, decides
 * whether the moves that follow reach the base class.
 */
#include "ui/edit/panels/TimeField.h"

#include "ui/edit/view/TimeText.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/text/ValueText.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::edit {

TimeField::TimeField(const juce::String& name, juce::Range<double> rangeMs, double middleMs, juce::String textWhileOff)
    : Slider(LinearHorizontal, NoTextBox), offText(std::move(textWhileOff))
{
    setNameAndTitle(*this, name);
    setTooltip(name + " time. Drag to adjust; double-click or right-click to type milliseconds.");
    setRange(rangeMs, 0.1);
    // Must lie strictly inside the range, as the skew is worked out from its relative position.
    setSkewFactorFromMidPoint(middleMs);
    // A drag of 180 px covers the whole range whatever the width. Without snapping, a press alone
    // keeps the value.
    setMouseDragSensitivity(180);
    setScrollWheelEnabled(false);
    setSliderSnapsToMousePosition(false);
}

void TimeField::show(double ms, bool off)
{
    setValue(ms, juce::dontSendNotification);
    showsOff = off;
    repaint();
}

void TimeField::cancelInteraction()
{
    valueEntry.close();
    dragBlocked = true;
}

void TimeField::openValueEntry()
{
    valueEntry.open(*this, formatOneDecimal(getValue()), getName(), "ms");
}

void TimeField::mouseDown(const juce::MouseEvent& event)
{
    dragBlocked = event.mods.isPopupMenu();
    if (dragBlocked)
        openValueEntry();
    else
        Slider::mouseDown(event);
}

void TimeField::mouseDrag(const juce::MouseEvent& event)
{
    // After a popup press the base class has seen no `mouseDown`, so it must not get the moves
    // either.
    if (!dragBlocked && isEnabled())
        Slider::mouseDrag(event);
}

void TimeField::paint(juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat();
    fillAndStrokeThemed(g, box, cornerRadiusFor(box), ThemeColour::well, ThemeColour::outline);

    auto inner = getLocalBounds().reduced(2, 3);
    paintText(g, getName(), type::small, ThemeColour::textMuted, inner.removeFromTop(13), juce::Justification::centred);
    paintText(g, showsOff ? offText : formatMilliseconds(getValue()), type::noteStrong,
              isEnabled() ? ThemeColour::textStrong : ThemeColour::textMuted, inner, juce::Justification::centred);
}

} // namespace bt6::ui::edit
