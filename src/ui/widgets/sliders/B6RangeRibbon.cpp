/*
 * Turns pointer positions on a thin bar into one or two values from 0 to 100. A press picks a
 * thumb and goes straight on to mouseDrag, so the value moves at once. mouseDrag applies the
 * variant's rules, and moveTo stores the result and notifies the owner. The Single variant keeps
 * its value in `low` and leaves `high` at its start unless setRange changes it.
 */
#include "ui/widgets/sliders/B6RangeRibbon.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::widgets {
namespace {

constexpr double fullScale = 100.0;
constexpr double narrowestRange = 4.0;

} // namespace

B6RangeRibbon::B6RangeRibbon(const juce::String& name, Variant kind)
    : TitledComponent(name, juce::AccessibilityRole::slider), variant(kind),
      low(kind == Variant::Single ? fullScale : 0.0), high(fullScale)
{}

void B6RangeRibbon::setLane(int newLane)
{
    lane = newLane;
    repaint();
}

// Clamps both ends but checks neither their order nor their distance; only a drag keeps the range
// four apart.
void B6RangeRibbon::setRange(double newLow, double newHigh)
{
    low = std::clamp(newLow, 0.0, fullScale);
    high = std::clamp(newHigh, 0.0, fullScale);
    repaint();
}

double B6RangeRibbon::valueAt(const juce::MouseEvent& event) const
{
    // On a 200 px bar, x = 50 gives 25. Positions outside the bar give 0 or 100, and the max
    // avoids dividing by a zero width.
    return std::clamp(event.position.x * fullScale / std::max(getWidth(), 1), 0.0, fullScale);
}

void B6RangeRibbon::moveTo(double newLow, double newHigh)
{
    // The comparison uses the clamped values, so dragging on past an end runs no further
    // callbacks.
    const std::pair before(low, high);
    setRange(newLow, newHigh);
    if (before == std::pair(low, high))
        return;

    if (variant == Variant::Single && onSingleChange)
        onSingleChange(low);
    else if (variant == Variant::Range && onRangeChange)
        onRangeChange(low, high);
}

void B6RangeRibbon::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;

    const double value = valueAt(event);
    // A tie goes to the high thumb: with 40 to 60, a press at 50 moves the 60.
    const bool nearerHigh = variant == Variant::Range && std::abs(value - high) <= std::abs(value - low);
    dragged = nearerHigh ? Thumb::High : Thumb::Low;
    if (variant == Variant::Single && onSingleDragStart)
        onSingleDragStart(event);
    // Must come last: mouseDrag needs `dragged`, and the owner must hear of the drag's start
    // before the first change.
    mouseDrag(event);
}

void B6RangeRibbon::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled() || !dragged)
        return;

    const double value = valueAt(event), whole = std::floor(value + 0.5);
    if (variant == Variant::Single)
        moveTo(value, high);
    else if (dragged == Thumb::Low)
        moveTo(std::min(whole, high - narrowestRange), high);
    else
        moveTo(low, std::max(whole, low + narrowestRange));
}

void B6RangeRibbon::mouseUp(const juce::MouseEvent&)
{
    repaint();
    // A press that was ignored left `dragged` empty, so no end is reported without a start.
    if (std::exchange(dragged, std::nullopt) && variant == Variant::Single && onSingleDragEnd)
        onSingleDragEnd();
}

void B6RangeRibbon::paint(juce::Graphics& g)
{
    constexpr float thickness = 3.0f;
    const ScopedDisabledLayer layer(g, *this);
    const auto box = getLocalBounds().toFloat();
    const auto track = box.withSizeKeepingCentre(box.getWidth(), thickness);
    g.setColour(themeColour(ThemeColour::divider));
    g.fillRoundedRectangle(track, thickness / 2.0f);

    const auto xOf = [&](double value) { return static_cast<float>(value / fullScale) * box.getWidth(); };
    const bool single = variant == Variant::Single;
    const float left = single ? 0.0f : xOf(low), right = xOf(single ? low : high);
    g.setColour(accentColour(lane).withAlpha(dragged ? 1.0f : 0.8f));
    g.fillRoundedRectangle(track.withX(left).withWidth(std::max(right - left, 1.0f)), thickness / 2.0f);

    if (single) {
        const float diameter = std::clamp(box.getHeight() - 2.0f, 8.0f, 14.0f);
        // Keeps the whole dot inside the bar. On a bar narrower than the dot the left limit wins,
        // a case in which std::clamp would get reversed limits.
        const float x = std::max(diameter / 2.0f, std::min(right, box.getWidth() - diameter / 2.0f));
        paintGlowDot(g, {x, box.getCentreY()}, diameter);
    }
}

} // namespace bt6::ui::widgets
