/*
 * Shows a row of segments of which one is selected, and reports a choice through onSelect.
 * layOut() computes the bounds afresh for painting, hit testing and segmentBounds(), so they agree
 * without a cache that could go stale. Per-segment settings live in extras, which setItems() keeps
 * as long as items. Indices may be -1 or out of range almost everywhere: reads get an empty entry
 * and writes are ignored.
 */
#include "ui/widgets/choices/B6SegmentGroup.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::widgets {

B6SegmentGroup::B6SegmentGroup(const juce::StringArray& texts, Style look, const juce::String& name)
    : TitledComponent(name), style(look)
{
    setItems(texts, 0);
}

void B6SegmentGroup::setSelectedIndex(int index, bool notify)
{
    // Choosing the current segment again does nothing, so onSelect does not fire for it.
    if (!juce::isPositiveAndBelow(index, items.size()) || index == selected)
        return;

    // The new index is stored before the callback runs, so a handler that reads the selection sees
    // the new value.
    selected = index;
    repaint();
    if (notify && onSelect)
        onSelect(index);
}

void B6SegmentGroup::setItems(const juce::StringArray& texts, int wantedSelection)
{
    items = texts;
    // An empty list has the selection -1. Otherwise the wish is clamped: 5 among three items
    // selects index 2. onSelect is not called.
    selected = items.isEmpty() ? -1 : std::clamp(wantedSelection, 0, items.size() - 1);
    // Enabled flags and tips survive at positions that remain, but the icons are cleared, so
    // callers set icons after the items.
    extras.resize(static_cast<std::size_t>(items.size()));
    for (auto& segment : extras)
        segment.icon.clear();
    repaint();
}

void B6SegmentGroup::setFitToText(bool shouldFit)
{
    fitToText = shouldFit;
    repaint();
}

void B6SegmentGroup::setSegmentEnabled(int index, bool enabled)
{
    editExtras(index, [&](Extras& segment) { segment.enabled = enabled; });
}

void B6SegmentGroup::setSegmentTooltip(int index, const juce::String& tip)
{
    editExtras(index, [&](Extras& segment) { segment.tooltip = tip; });
}

void B6SegmentGroup::setSegmentIcon(int index, const juce::Path& icon)
{
    editExtras(index, [&](Extras& extras) { extras.icon = icon; });
}

void B6SegmentGroup::setSegmentNameTip(int index, const juce::String& tip)
{
    editExtras(index, [&](Extras& segment) { segment.nameTip = tip; });
}

const B6SegmentGroup::Extras& B6SegmentGroup::extrasOf(int index) const
{
    // One shared entry answers for an index without a segment, such as the -1 from segmentAt().
    // Being static, it can be returned by reference.
    static const Extras none;
    return juce::isPositiveAndBelow(index, items.size()) ? extras[static_cast<std::size_t>(index)] : none;
}

void B6SegmentGroup::editExtras(int index, const std::function<void(Extras&)>& edit)
{
    if (!juce::isPositiveAndBelow(index, items.size()))
        return;
    edit(extras[static_cast<std::size_t>(index)]);
    repaint();
}

juce::Font B6SegmentGroup::segmentFont() const
{
    return isCompact() ? makeFont(type::caps).withHeight(7.0f) : makeFont(type::button);
}

bool B6SegmentGroup::canShrink(int index) const
{
    // Icons and single characters are excluded because they have no spare padding to give.
    return extrasOf(index).icon.isEmpty() && items[index].length() >= 2;
}

int B6SegmentGroup::naturalWidth(int index) const
{
    if (!extrasOf(index).icon.isEmpty())
        return isCompact() ? 22 : 28;
    // A shrinkable text has 11 of padding on each side. Losing the maximum of 7 per side leaves 8
    // in total, the same as a single character has.
    return textWidthCeil(items[index], segmentFont()) + (canShrink(index) ? 22 : 8);
}

int B6SegmentGroup::contentWidth() const
{
    int width = 0;
    for (int i = 0; i < items.size(); ++i)
        width += naturalWidth(i);
    return width;
}

std::vector<juce::Rectangle<int>> B6SegmentGroup::layOut() const
{
    constexpr int maxShrinkPerSide = 7;
    const int count = items.size();
    // Only compact groups with equal widths have gaps, and a point in a gap belongs to no segment.
    const int gap = isCompact() && !fitToText ? 3 : 0;

    int shrinkPerSide = 0;
    if (fitToText && getWidth() > 0) {
        int shrinkableSides = 0;
        for (int i = 0; i < count; ++i)
            shrinkableSides += canShrink(i) ? 2 : 0;
        // The excess is spread over the shrinkable sides and rounded up. With 20 too many and
        // three shrinkable texts, (20 + 5) / 6 gives 4 per side, which removes 24. The cap keeps
        // some padding around the text.
        if (const int excess = contentWidth() - getWidth(); excess > 0 && shrinkableSides > 0)
            shrinkPerSide = std::min((excess + shrinkableSides - 1) / shrinkableSides, maxShrinkPerSide);
    }

    std::vector<juce::Rectangle<int>> bounds;
    for (int i = 0, x = 0; i < count; ++i) {
        // Equal widths use integer division: 200 wide with three segments and gaps of 3 gives 64
        // each, and the last 2 pixels stay free. With no items the loop body, and so the division
        // by count, is not reached.
        const int width = fitToText ? naturalWidth(i) - (canShrink(i) ? 2 * shrinkPerSide : 0)
                                    : (getWidth() - (count - 1) * gap) / count;
        bounds.emplace_back(x, 0, width, getHeight());
        x += width + gap;
    }
    return bounds;
}

juce::Rectangle<int> B6SegmentGroup::segmentBounds(int index) const
{
    return juce::isPositiveAndBelow(index, items.size()) ? layOut()[static_cast<std::size_t>(index)]
                                                         : juce::Rectangle<int>();
}

int B6SegmentGroup::segmentAt(juce::Point<int> point) const
{
    const auto bounds = layOut();
    const auto found = std::ranges::find_if(bounds, [point](auto segment) { return segment.contains(point); });
    return found == bounds.end() ? -1 : static_cast<int>(found - bounds.begin());
}

juce::String B6SegmentGroup::nameTipAt(juce::Point<int> point)
{
    return extrasOf(segmentAt(point)).nameTip;
}

juce::String B6SegmentGroup::getTooltip()
{
    const auto& own = extrasOf(hovered).tooltip;
    // Without a hovered segment, or when that segment has no tip, the tip of the whole group
    // appears.
    return own.isNotEmpty() ? own : SettableTooltipClient::getTooltip();
}

void B6SegmentGroup::setHovered(int index)
{
    // The exchange stores the new index and returns the old one, so moving within a segment causes
    // no repaint.
    if (std::exchange(hovered, index) != index)
        repaint();
}

void B6SegmentGroup::mouseMove(const juce::MouseEvent& event)
{
    setHovered(segmentAt(event.getPosition()));
}

void B6SegmentGroup::mouseExit(const juce::MouseEvent&)
{
    setHovered(-1);
}

void B6SegmentGroup::mouseDown(const juce::MouseEvent& event)
{
    // A press outside the segments gives -1, which setSelectedIndex() rejects.
    if (const int index = segmentAt(event.getPosition()); isEnabled() && extrasOf(index).enabled)
        setSelectedIndex(index, true);
}

void B6SegmentGroup::paint(juce::Graphics& g)
{
    const ScopedDisabledLayer layer(g, *this);
    const auto bounds = layOut();
    const int usedWidth = bounds.empty() ? 0 : bounds.back().getRight();
    // When fitted to the text, the track ends with the last segment instead of filling the
    // component, but does not grow beyond it.
    const auto track = getLocalBounds().withWidth(fitToText ? std::min(getWidth(), usedWidth) : getWidth()).toFloat();
    if (!isCompact())
        fillAndStrokeThemed(g, track, cornerRadiusFor(track, Theme::pillRadius), ThemeColour::well, ThemeColour::outline);

    for (int i = 0; i < items.size(); ++i)
        paintSegment(g, i, bounds[static_cast<std::size_t>(i)].toFloat(), track);
}

void B6SegmentGroup::paintSegment(juce::Graphics& g, int index, juce::Rectangle<float> bounds,
                                  juce::Rectangle<float> track) const
{
    auto ink = themeColour(index == hovered && isEnabled() ? ThemeColour::textStrong : ThemeColour::textMuted);
    g.setColour(themeColour(ThemeColour::divider));
    if (index == selected) {
        // The colours come from onColours if it is set and returns a value for this index.
        // Otherwise the accent pair is used.
        const auto lit = (onColours ? onColours(index) : std::nullopt)
                             .value_or(OnColors{themeColour(ThemeColour::accent), themeColour(ThemeColour::textOnAccent)});
        paintSelection(g, lit.fill, bounds, track);
        ink = lit.text;
    } else if (isCompact()) {
        strokeInside(g, bounds, cornerRadiusFor(bounds, Theme::pillRadius));
    } else if (index > 0 && index - 1 != selected) {
        // The divider sits on a segment's left edge. It is left out for the first segment and
        // right after the selected one, whose fill already marks the border.
        g.fillRect(bounds.withWidth(1.0f).reduced(0.0f, 4.0f));
    }

    const auto& segment = extrasOf(index);
    g.setColour(segment.enabled ? ink : ink.withMultipliedAlpha(disabledOpacity));
    if (segment.icon.isEmpty()) {
        g.setFont(segmentFont());
        g.drawText(items[index], bounds, juce::Justification::centred, false);
    } else {
        // An icon takes 4/7 of the shorter side, so a cell 28 high gets one of 16. Passing true
        // below preserves its proportions.
        const float side = 4.0f / 7.0f * std::min(bounds.getWidth(), bounds.getHeight());
        g.fillPath(segment.icon, segment.icon.getTransformToScaleToFit(squareAround(bounds.getCentre(), side), true));
    }
}

void B6SegmentGroup::paintSelection(juce::Graphics& g, juce::Colour fill, juce::Rectangle<float> bounds,
                                    juce::Rectangle<float> track) const
{
    // The clip must end with this function, because the caller goes on to draw the text or icon.
    const juce::Graphics::ScopedSaveState saved(g);
    if (!isCompact()) {
        juce::Path inside;
        inside.addRoundedRectangle(track.reduced(1.0f), cornerRadiusFor(track.reduced(1.0f), Theme::pillRadius));
        // Clipping 1 pixel inside the track keeps the glow from spilling over its outline at the
        // rounded ends. Compact groups have no track and need no clip.
        g.reduceClipRegion(inside);
    }

    const auto cell = bounds.reduced(isCompact() ? 0.0f : 2.0f);
    const float radius = cornerRadiusFor(cell, Theme::pillRadius);
    paintGlow(g, cell, radius, fill, 4.0f, 0.25f);
    g.setColour(fill);
    g.fillRoundedRectangle(cell, radius);
}

} // namespace bt6::ui::widgets
