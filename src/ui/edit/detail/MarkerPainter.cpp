/*
 * Paints one marker as a stem from the tip of its head down to the lane's bottom, with a triangle
 * or a cross on top. The geometry comes from MarkerMetrics, so headOf, headArea and the stem all
 * hang on the same tip. The stem goes first, through StemRows when one is given, under the
 * caller's full clip; the head follows inside a narrower clip that ends with the call. What the
 * head part draws has to stay inside headArea.
 */
#include "ui/edit/detail/MarkerPainter.h"

#include "core/Lane.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::edit {
namespace {

constexpr float fullStemAlpha = 0.65f;
constexpr float selectedStemAlpha = 0.95f;

/// A head stands on its tip, the middle of the box's bottom edge.
juce::Path triangleIn(juce::Rectangle<float> box)
{
    juce::Path triangle;
    triangle.addTriangle(box.getTopLeft(), box.getTopRight(), {box.getCentreX(), box.getBottom()});
    return triangle;
}

/// With the colour-safe palette each lane is also told by a shape.
void paintLaneShape(juce::Graphics& g, int lane, juce::Point<float> centre)
{
    constexpr float r = 3.0f, line = 1.4f;
    const auto box = squareAround(centre, 2.0f * r);
    const auto at = [centre](float x, float y) { return centre.translated(x, y); };
    // Lanes without a case of their own get a plus, made of two crossing bars.
    switch (lane) {
    case core::Lane::Kick: return g.fillEllipse(box);
    case core::Lane::Snare: return g.fillRect(box);
    case core::Lane::Hat: return g.fillPath(polyline({at(0, -r), at(r, r), at(-r, r)}));
    case core::Lane::Toms: return g.fillPath(polyline({at(0, -r), at(r, 0), at(0, r), at(-r, 0)}));
    case core::Lane::Ride:
        return g.strokePath(polyline({at(-r, -0.6f * r), at(0, 0.6f * r), at(r, -0.6f * r)}), juce::PathStrokeType(line));
    default:
        g.fillRect(box.withSizeKeepingCentre(2.0f * r, line));
        g.fillRect(box.withSizeKeepingCentre(line, 2.0f * r));
    }
}

void paintCross(juce::Graphics& g, juce::Rectangle<float> head, bool selected)
{
    // A crossed marker has no ring, so a selected one differs in its head only by full opacity.
    g.setColour(themeColour(ThemeColour::danger, selected ? 255 : 230));
    g.drawLine({head.getTopLeft(), head.getBottomRight()}, 1.6f);
    g.drawLine({head.getTopRight(), head.getBottomLeft()}, 1.6f);
}

/// The renderer sweeps the whole clip for every path it fills, so a head is drawn inside a clip of its own size.
/// Only where that clip keeps all of the head, with room to spare, so that the head's pixels stay the same.
class ScopedHeadClip {
public:
    ScopedHeadClip(juce::Graphics& g, juce::Rectangle<int> area) : context(g)
    {
        // An area that sticks out of the present clip is left alone, and the head is then drawn
        // under the caller's clip.
        if (!g.getClipBounds().contains(area))
            return;
        g.saveState();
        saved = true;
        // The bounds can still shrink when the clip is made of several rectangles. The saved state
        // is then taken back at once, so that the destructor does not restore a second time.
        if (!g.reduceClipRegion(area) || g.getClipBounds() != area) {
            g.restoreState();
            saved = false;
        }
    }

    ~ScopedHeadClip()
    {
        if (saved)
            context.restoreState();
    }

    ScopedHeadClip(const ScopedHeadClip&) = delete;
    ScopedHeadClip& operator=(const ScopedHeadClip&) = delete;

private:
    juce::Graphics& context;
    bool saved = false;
};

} // namespace

float stemAlphaFor(std::size_t markerCount, int width) noexcept
{
    const float perHundredPixels = static_cast<float>(markerCount) * 100.0f / static_cast<float>(width);
    // The two branches meet at 2 markers per hundred pixels, so the stems do not jump in strength
    // there. For example, 40 markers on 800 pixels make 5 per hundred and an alpha of 0.65 × 2 / 5
    // = 0.26.
    return perHundredPixels > 2.0f ? fullStemAlpha * 2.0f / perHundredPixels : fullStemAlpha;
}

juce::Rectangle<float> MarkerPainter::headOf(const logic::MarkerView& marker) const noexcept
{
    const auto x = static_cast<float>(marker.x), tipY = static_cast<float>(metrics.headY(marker.velocity));
    const auto halfWidth = static_cast<float>(metrics.headHalfWidth(marker.velocity));
    const auto headHeight = static_cast<float>(metrics.headHeight(marker.velocity));
    return {x - halfWidth, tipY - headHeight, 2.0f * halfWidth, headHeight};
}

juce::Rectangle<int> MarkerPainter::headArea(const logic::MarkerView& marker) const noexcept
{
    // The selection ring, the lane's shape and the strokes' joints reach this far.
    constexpr float spare = 6.0f;
    const auto xScale = static_cast<float>(metrics.xScale), yScale = static_cast<float>(metrics.yScale);
    const auto head = headOf(marker);
    // The right side reaches further because the lane's shape is centred 4 pixels beside the head
    // with a radius of 3, which ends 7 pixels out, within the 8 allowed here. Enlarge this area
    // along with anything new that is drawn around the head.
    return head.expanded(3.0f * xScale + spare, 4.5f * yScale + spare)
        .withRight(head.getRight() + 3.0f * xScale + 8.0f + spare)
        .getSmallestIntegerContainer();
}

void MarkerPainter::paint(juce::Graphics& g, const logic::MarkerView& marker, StemRows* stems) const
{
    const auto x = static_cast<float>(marker.x), tipY = static_cast<float>(metrics.headY(marker.velocity));
    const auto xScale = static_cast<float>(metrics.xScale), yScale = static_cast<float>(metrics.yScale);
    const auto fillStem = [&](juce::Rectangle<float> part) {
        if (stems != nullptr)
            stems->fill(g, part);
        else
            g.fillRect(part);
    };

    const float stemWidth = marker.selected ? 1.6f : 1.0f;
    juce::Rectangle stem(x - stemWidth / 2.0f, tipY, stemWidth, static_cast<float>(metrics.height) - tipY);
    const auto stemColour = themeColour(marker.crossed ? ThemeColour::danger : ThemeColour::positive);
    g.setColour(stemColour.withAlpha(marker.selected ? selectedStemAlpha : fullStemAlpha));
    // removeFromTop also shortens the stem, so the second fill covers just the rest and no row is
    // blended twice. The top 7 units keep their strength in a crowded lane, while the rest fades
    // with stemAlpha unless the marker is selected.
    fillStem(stem.removeFromTop(7.0f * yScale));
    g.setColour(stemColour.withAlpha(marker.selected ? selectedStemAlpha : stemAlpha));
    fillStem(stem);

    const auto head = headOf(marker);
    // This has to come after the stem, which runs down past the head's area and would be cut off
    // by this clip.
    const ScopedHeadClip clip(g, headArea(marker));
    if (marker.crossed)
        return paintCross(g, head, marker.selected);

    g.setColour(accentColour(accentLane).withAlpha(static_cast<std::uint8_t>(marker.selected ? 255 : 217)));
    g.fillPath(triangleIn(head));
    // The shape needs a real lane; the negative value for the theme's accent has none.
    if (Theme::instance().isColourSafe() && accentLane >= 0) {
        g.setColour(accentColour(accentLane));
        paintLaneShape(g, accentLane, {head.getRight() + 4.0f, head.getCentreY()});
    }
    if (marker.selected) {
        // The ring is 3 units larger on each side and 1.5 more at the top, hence the 4.5 units in
        // headArea.
        const auto ring = head.expanded(3.0f * xScale, 3.0f * yScale).withTrimmedTop(-1.5f * yScale);
        g.setColour(themeColour(ThemeColour::textStrong).withAlpha(0.75f));
        g.strokePath(triangleIn(ring), juce::PathStrokeType(1.2f));
    }
}

} // namespace bt6::ui::edit
