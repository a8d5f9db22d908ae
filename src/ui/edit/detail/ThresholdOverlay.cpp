/*
 * Lays two draggable level lines over a waveform and converts between linear levels, the decibels
 * the widgets hold and vertical pixels. Pointer events go through the line widget first and then
 * to the callbacks that wire() installs, which share one gesture flag and decide which hook hears
 * of the change. A line's stored value changes only through setValues, a release after a drag, or
 * a reset, so the widget runs ahead of it during a drag. Changes of value, scale, band or size end
 * in layoutLines, which places both widgets anew from their decibel values.
 */
#include "ui/edit/detail/ThresholdOverlay.h"

#include "dsp/detect/TrackerRecords.h"
#include "dsp/math/Decibels.h"
#include "ui/widgets/services/EditorRoot.h"

namespace bt6::ui::edit {
namespace {

using Hook = juce::NullCheckedInvocation;
using widgets::B6ThresholdLine;

constexpr double defaultThreshold = dsp::defaultThreshold;
constexpr float thresholdAfterReset = 0.1875f;
constexpr float faintestDetail = 0.002f;
constexpr int lineHeight = 44;
constexpr float labelGap = 6.0f;
/// How far the pointer goes before a press becomes a drag, as JUCE counts one.
constexpr float leastDragPixels = 4.0f;

double levelToDb(double level) noexcept
{
    return dsp::gainToDb(level, dsp::silenceDb);
}

} // namespace

void ThresholdOverlay::LineWidget::mouseDown(const juce::MouseEvent& event)
{
    // Cleared before the base class acts; onPress comes last because its handler asks
    // isDragging(), which must already reflect this press.
    movedSincePress = false;
    B6ThresholdLine::mouseDown(event);
    onPress(event.getNumberOfClicks() > 1);
}

void ThresholdOverlay::LineWidget::mouseDrag(const juce::MouseEvent& event)
{
    // Once set, the flag stays set for the whole press: a pointer that goes 5 pixels out and
    // returns to 1 pixel from the start still drags.
    movedSincePress = movedSincePress || event.getDistanceFromDragStart() >= leastDragPixels;
    if (movedSincePress)
        B6ThresholdLine::mouseDrag(event);
}

void ThresholdOverlay::LineWidget::mouseUp(const juce::MouseEvent& event)
{
    B6ThresholdLine::mouseUp(event);
    onRelease(event.getNumberOfClicks() > 1);
}

float ThresholdOverlay::Line::shownValue() const
{
    const auto level = static_cast<float>(dsp::dbToGain(widget.getValue()));
    return level < offBelow ? 0.0f : level;
}

void ThresholdOverlay::Line::report(bool continuesClick) const
{
    // Without an onCommit hook, a continued click is still reported, through onSet and without the
    // earlier value.
    if (continuesClick && hooks.onCommit)
        hooks.onCommit(value, valueAtPress);
    else
        Hook::invoke(hooks.onSet, value);
}

ThresholdOverlay::ThresholdOverlay(const juce::String& name)
    : TitledComponent(name), threshold{{"THRESHOLD line", B6ThresholdLine::Variant::Threshold},
                                       thresholdHooks,
                                       0.0f,
                                       thresholdAfterReset},
      detail{{"DETAIL line", B6ThresholdLine::Variant::Detail}, detailHooks, faintestDetail, 0.0f}
{
    setComponentID(name);
    setInterceptsMouseClicks(false, true);
    // The line wired last is added in front, so the threshold gets the pointer where the two
    // strips overlap.
    wire(detail);
    wire(threshold);
    threshold.widget.onRightClick = [this](const juce::MouseEvent& event) { showLockMenu(event.getScreenPosition()); };
    detail.widget.setDoubleClickReturnValue(dsp::silenceDb);
    setKitScale(false, {});
    setValues(static_cast<float>(defaultThreshold), 0.0f);
}

// The callbacks keep a reference to the line, so it has to be a member that stays in place as long
// as its widget does.
void ThresholdOverlay::wire(Line& line)
{
    addAndMakeVisible(line.widget);
    line.widget.onPress = [this, &line](bool continuesClick) {
        gestureActive = line.widget.isDragging();
        // The second press of a double click leaves this alone, so a reset is committed against
        // the value from before the first press.
        if (!continuesClick)
            line.valueAtPress = line.value;
    };
    // A click sets nothing: an untouched threshold keeps following the lane's level.
    line.widget.onRelease = [this, &line](bool continuesClick) {
        // Each release ends the gesture, moved or not. If a reset has already cleared the flag,
        // the release reports nothing more.
        if (std::exchange(gestureActive, false) && line.widget.movedSincePress) {
            line.value = line.shownValue();
            line.report(continuesClick);
        }
    };
    line.widget.valueFromPosition = [this](double proportion) { return proportionToDb(proportion); };
    line.widget.onValueChange = [this, &line](double) {
        // Runs for each notified change, but onLive is called only within a gesture, so other
        // changes do not pass for the user's edits.
        layoutLines();
        if (gestureActive)
            Hook::invoke(line.hooks.onLive, line.shownValue());
    };
    line.widget.onReset = [this, &line] {
        gestureActive = false;
        line.value = line.resetValue;
        line.report(true);
    };
}

void ThresholdOverlay::setValues(float newThreshold, float newDetail)
{
    threshold.value = newThreshold;
    detail.value = newDetail;
    // Set silently, since a notification in mid-drag would come back through onLive. The lines
    // therefore have to be laid out explicitly afterwards.
    for (auto* line : {&threshold, &detail})
        line->widget.setValue(levelToDb(line->value), juce::dontSendNotification);
    layoutLines();
}

void ThresholdOverlay::setDisplayCurve(DisplayCurve newCurve)
{
    curve = newCurve;
    layoutLines();
}

void ThresholdOverlay::setBand(float top, float bottom)
{
    band = {top, bottom};
    layoutLines();
}

void ThresholdOverlay::setPlotArea(juce::Rectangle<int> area, float radius)
{
    plotArea = area;
    plotRadius = radius;
    layoutLines();
}

void ThresholdOverlay::setKitScale(bool kit, const juce::String& laneTag)
{
    threshold.resetValue = kit ? 0.0f : thresholdAfterReset;
    threshold.widget.setDoubleClickReturnValue(levelToDb(kit ? 0.0 : defaultThreshold));
    for (auto* line : {&threshold, &detail})
        line->widget.setTag(laneTag);
    layoutLines();
}

void ThresholdOverlay::setDetailEnabled(bool enabled)
{
    // With both flags off, the pointer passes through the dimmed line to whatever lies beneath it.
    detail.widget.setInterceptsMouseClicks(enabled, enabled);
    detail.widget.setAlpha(enabled ? 1.0f : 0.55f);
}

void ThresholdOverlay::setLocked(bool locked)
{
    if (std::exchange(threshold.widget.locked, locked) == locked)
        return;
    threshold.widget.setMouseCursor(locked ? juce::MouseCursor::NormalCursor : juce::MouseCursor::UpDownResizeCursor);
    threshold.widget.repaint();
    layoutLines();
}

void ThresholdOverlay::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (onWheel)
        onWheel(event, wheel);
    else
        Component::mouseWheelMove(event, wheel);
}

// The line spans the whole lane, so the menu opens where it was clicked rather than at the line's start.
void ThresholdOverlay::showLockMenu(juce::Point<int> screenPoint)
{
    // Taken when the menu opens, because the answer arrives later: the hook then gets what the
    // chosen item said. The overlay may be gone by that time, hence the SafePointer.
    const bool locked = threshold.widget.locked;
    juce::PopupMenu menu;
    menu.addItem(1, locked ? "Unlock threshold" : "Lock threshold");
    const auto atPointer = menuOptionsFor(threshold.widget).withTargetScreenArea({screenPoint.x, screenPoint.y, 1, 1});
    menu.showMenuAsync(atPointer, [self = SafePointer(this), locked](int chosen) {
        if (chosen == 1 && self != nullptr)
            Hook::invoke(self->onLockChanged, !locked);
    });
}

double ThresholdOverlay::proportionToDb(double proportion) const
{
    // The proportion is of the overlay's whole height, from the top. At height 200 with a band
    // from 20 to 180, 0.5 is y 100 and gives (180 - 100) / 160 = 0.5. An empty band counts as
    // share 0, which avoids dividing by zero.
    const double share = band.isEmpty() ? 0.0 : (band.getEnd() - proportion * getHeight()) / band.getLength();
    return levelToDb(curve.levelAt(share));
}

void ThresholdOverlay::layoutLines()
{
    if (getLocalBounds().isEmpty())
        return;
    place(threshold.widget);
    place(detail.widget);

    const auto labelOf = [](const Line& line) {
        return line.widget.labelBounds(0.0f) + line.widget.getPosition().toFloat();
    };
    // Labels are measured at offset 0, not at the current shift; otherwise a shifted label would
    // no longer overlap and would jump back at the next layout. Both widgets must be placed before
    // this.
    const float shift =
        labelOf(threshold).intersects(labelOf(detail)) ? labelOf(threshold).getWidth() + labelGap : 0.0f;
    if (std::exchange(detail.widget.labelOffset, shift) != shift)
        detail.widget.repaint();
}

void ThresholdOverlay::place(B6ThresholdLine& line)
{
    const float share = curve.shareOf(static_cast<float>(std::min(dsp::dbToGain(line.getValue()), 1.0)));
    const int y = juce::roundToInt(band.getEnd() - band.getLength() * share);
    const int height = std::min(getHeight(), lineHeight);
    // The strip stays inside the overlay and the line moves within it. At height 200, y 140 gives
    // top 118 and lineY 22, while y 10 gives top 0 and lineY 10.
    const int top = std::clamp(y - height / 2, 0, getHeight() - height);

    line.setBounds(0, top, getWidth(), height);
    line.setClip(plotArea.translated(0, -top), plotRadius);
    // Near an edge the bounds can stay the same while lineY changes, so moving the widget alone
    // would not redraw it.
    if (const auto lineY = static_cast<float>(y - top); std::exchange(line.lineY, lineY) != lineY)
        line.repaint();
}

} // namespace bt6::ui::edit
