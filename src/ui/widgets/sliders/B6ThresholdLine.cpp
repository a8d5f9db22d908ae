/*
 * Edits a decibel value by dragging a labelled line. The pointer's height is taken as a share of
 * the parent's height, and the owner's valueFromPosition turns that into decibels. Changes from
 * drags, resets and the floor all pass through setValue, which clamps, repaints and notifies. The
 * value does not move the line: the owner sets lineY or the component's bounds. labelBounds serves
 * both hit testing and painting, so the clickable box matches the drawn one.
 */
#include "ui/widgets/sliders/B6ThresholdLine.h"

#include "core/Utf8.h"
#include "dsp/math/Decibels.h"
#include "ui/widgets/text/ValueText.h"
#include "ui/widgets/theme/Glyphs.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/RoundedClip.h"

namespace bt6::ui::widgets {
namespace {

constexpr float grabDistance = 12.0f;
constexpr float labelHeight = 18.0f;
constexpr float labelPadding = 8.0f;
constexpr float labelRightMargin = 10.0f;
constexpr float lockGap = 4.0f;

} // namespace

B6ThresholdLine::B6ThresholdLine(const juce::String& name, Variant kind)
    : TitledComponent(name, juce::AccessibilityRole::slider), variant(kind)
{
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    // Painting depends on hover and on the mouse button, so both must cause a repaint.
    setRepaintsOnMouseActivity(true);
    // The picture is cached until the next repaint, so writing a public field such as `locked` or
    // `lineY` does not show by itself.
    setBufferedToImage(true);
}

void B6ThresholdLine::setValue(double db, juce::NotificationType notification)
{
    const double limited = std::clamp(db, double{dsp::silenceDb}, 0.0);
    // An unchanged value neither repaints nor notifies; dragging on past 0 dB is therefore silent.
    if (juce::approximatelyEqual(limited, valueDb))
        return;

    valueDb = limited;
    repaint();
    if (notification != juce::dontSendNotification && onValueChange)
        onValueChange(valueDb);
}

void B6ThresholdLine::setTag(const juce::String& newTag)
{
    if (std::exchange(tag, newTag) == newTag)
        return;
    // Built from the name and not from the current title, so a new tag replaces the old one
    // instead of adding to it.
    setTitle(core::utf8(edit::withLaneTag(getName().toStdString(), tag.toStdString())));
    repaint();
}

void B6ThresholdLine::setRaisedFloor(bool shouldBeRaised)
{
    raisedFloor = shouldBeRaised;
    // A higher percentage is a lower level, so 92 gives the lower limit. With the raised floor,
    // -20 dB becomes -35.6 dB and the owner is told; lowering the floor again does not restore it.
    // setValue does not apply this range to later changes.
    setValue(std::clamp(valueDb, edit::lineDbForPercent(92.0), edit::lineDbForPercent(raisedFloor ? 46.0 : 6.0)),
             juce::sendNotificationSync);
}

void B6ThresholdLine::setClip(juce::Rectangle<int> area, float radius)
{
    if (area == clipArea && radius == clipRadius)
        return;
    clipArea = area;
    clipRadius = radius;
    repaint();
}

juce::String B6ThresholdLine::labelText() const
{
    const auto laneTag = tag.toStdString();
    return core::utf8(variant == Variant::Detail ? edit::detailLabel(edit::linePercentForDb(valueDb), laneTag)
                                                 : edit::withLaneTag("THRESHOLD " + edit::formatDb(valueDb), laneTag));
}

float B6ThresholdLine::lockWidth() const
{
    return locked ? glyphAspect(GlyphKind::lock) * type::caps.size + lockGap : 0.0f;
}

// Measures the text again only when it has changed; the exchange stores the new text as it
// compares. The box grows leftwards from its right edge, so a lock or a longer text does not move
// that edge.
juce::Rectangle<float> B6ThresholdLine::labelBounds(float offset) const
{
    if (const auto text = labelText(); std::exchange(measuredLabel, text) != text)
        measuredWidth = textWidth(text, type::caps);

    const float width = measuredWidth + 2.0f * labelPadding + lockWidth();
    const float right = static_cast<float>(getWidth()) - labelRightMargin - (offset < 0.0f ? labelOffset : offset);

    // On the line if there is room, else above it, else below.
    float top = lineLevel() - labelHeight / 2.0f;
    // In a 40 px band, a line at 20 puts the top at 11. A line at 36 would end at 45, so the box
    // moves up to 16; a line at 4 would start at -5, so it moves down to 6.
    if (top + labelHeight > static_cast<float>(getHeight()))
        top = lineLevel() - labelHeight - 2.0f;
    if (top < 0.0f)
        top = lineLevel() + 2.0f;
    return {right - width, top, width, labelHeight};
}

// Without a right-click handler, only the 12 px on each side of the line count. With one, the
// label counts too and is all that stays clickable on a locked line.
bool B6ThresholdLine::hitTest(int x, int y)
{
    const bool nearLine = std::abs(static_cast<float>(y) - lineLevel()) <= grabDistance;
    if (!onRightClick)
        return nearLine;
    // Half a pixel is added to test the pixel's centre against the fractional box.
    return (nearLine && !locked) || labelBounds().contains(juce::Point(x, y).toFloat().translated(0.5f, 0.5f));
}

void B6ThresholdLine::mouseDown(const juce::MouseEvent& event)
{
    dragging = !locked && !isContextClick(event);
    if (isContextClick(event))
        onRightClick(event);
    else
        mouseDrag(event);
}

void B6ThresholdLine::mouseDrag(const juce::MouseEvent& event)
{
    // Measured against the parent because this band may move along with the line, which would
    // shift its own coordinates under a still pointer.
    auto* reference = getParentComponent() != nullptr ? getParentComponent() : this;
    if (!isEnabled() || !dragging || locked || !valueFromPosition || reference->getHeight() <= 0)
        return;

    const double y = event.getEventRelativeTo(reference).position.y;
    // At 150 px in a parent 600 px high the share is 0.25. It is not clamped, so valueFromPosition
    // must cope with shares below 0 and above 1 when the pointer leaves the parent.
    setValue(valueFromPosition(y / reference->getHeight()), juce::sendNotificationSync);
}

void B6ThresholdLine::mouseUp(const juce::MouseEvent&)
{
    dragging = false;
}

void B6ThresholdLine::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (locked || !isEnabled() || isContextClick(event))
        return;

    // onValueChange runs first, and only if the value differs; onReset follows in either case.
    setValue(resetDb, juce::sendNotificationSync);
    if (onReset)
        onReset();
}

void B6ThresholdLine::paint(juce::Graphics& g)
{
    paint::paintInsideRounded(g, clipArea.toFloat(), clipRadius, [&] {
        const ScopedDisabledLayer layer(g, *this);
        paintLine(g);
        paintLabel(g);
    });
}

void B6ThresholdLine::paintLine(juce::Graphics& g) const
{
    constexpr float thresholdDashes[] = {5.0f, 5.0f}, detailDashes[] = {1.5f, 3.5f};
    const bool detail = variant == Variant::Detail, down = isMouseButtonDown();

    // The label's box is translucent, and a dash behind its text would read as a minus sign.
    const juce::Graphics::ScopedSaveState saved(g);
    // The saved state ends with this method, which lifts the exclusion again; otherwise paintLabel
    // could not draw in its own box.
    g.excludeClipRegion(labelBounds().toNearestIntEdges());
    g.setColour(detail ? themeColour(ThemeColour::text).withAlpha(down ? 0.9f : 0.6f)
                       : themeColour(ThemeColour::accent).withAlpha(down ? 1.0f : 0.75f));
    g.drawDashedLine({0.0f, lineLevel(), static_cast<float>(getWidth()), lineLevel()},
                     detail ? detailDashes : thresholdDashes, 2);
}

void B6ThresholdLine::paintLabel(juce::Graphics& g) const
{
    const bool detail = variant == Variant::Detail;
    const auto ink = detail ? ThemeColour::text : ThemeColour::accent;
    const auto box = labelBounds();
    fillAndStroke(g, box, Theme::smallRadius,
                  themeColour(ThemeColour::plot).withAlpha(isMouseOverOrDragging() ? 0.92f : 0.85f),
                  themeColour(detail ? ThemeColour::outline : ThemeColour::accent));

    if (locked) {
        const auto lockArea = box.withTrimmedLeft(labelPadding).withWidth(lockWidth() - lockGap);
        g.setColour(themeColour(ink));
        g.fillPath(glyphPath(GlyphKind::lock, lockArea, type::caps.size));
    }
    // The text is centred in what the lock leaves free; lockWidth is 0 while unlocked, so the
    // whole box is used then.
    paintText(g, labelText(), type::caps, ink, box.withTrimmedLeft(lockWidth()).toNearestInt(),
              juce::Justification::centred);
}

} // namespace bt6::ui::widgets
