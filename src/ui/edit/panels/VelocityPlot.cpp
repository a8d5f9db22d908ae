/*
 * Works out the geometry of the velocity map from its current size and draws it. Painting and hit
 * testing both take handle positions from `positionOf`, so a handle is grabbed where it is drawn.
 * The curve, its hit dots and the flash all go through `curvePoint` with the one display scale
 * read at the start of a paint, which keeps the dots and the flash on the line.
 */
#include "ui/edit/panels/VelocityPlot.h"

#include "ui/edit/waves/WavePaint.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::edit {
namespace {

constexpr float handleRowHeight = 12.0f;
constexpr float handleReach = 6.0f;
constexpr float handleInset = 5.5f;   ///< Keeps a handle at an end inside the plot.
constexpr float handleSpacing = 9.0f; ///< Keeps the two handles of a pair apart.
constexpr int curveSegments = 260;

void fillCircle(juce::Graphics& g, juce::Point<float> centre, float diameter, juce::Colour colour)
{
    g.setColour(colour);
    g.fillEllipse(squareAround(centre, diameter));
}

} // namespace

std::pair<int, int> pairOf(const VelocityCurve& curve, VelocityMap::Handle handle) noexcept
{
    return limitsRange(handle) ? std::pair(curve.clipLow, curve.clipHigh)
                               : std::pair(curve.windowLow, curve.windowHigh);
}

int valueOf(const VelocityCurve& curve, VelocityMap::Handle handle) noexcept
{
    const auto [low, high] = pairOf(curve, handle);
    return isHighEnd(handle) ? high : low;
}

// A map of 200 by 100 gives a plot of 176 by 83 at (12, 5), which leaves 12 px below it for the
// caption. The minimum of 1 keeps the width usable as a divisor in a tiny map.
VelocityPlot::VelocityPlot(const VelocityMap& shown)
    : plot(juce::Rectangle(12, 5, std::max(shown.getWidth() - 24, 1), std::max(shown.getHeight() - 17, 1)).toFloat()),
      curveArea(plot.reduced(0.0f, handleRowHeight)), map(shown), curve(shown.velocityCurve)
{}

float VelocityPlot::xOfVelocity(int velocity) const
{
    return plot.getX() + plot.getWidth() * static_cast<float>(velocity) / VelocityCurve::topVelocity;
}

juce::Point<float> VelocityPlot::curvePoint(float position, double scale) const
{
    // Screen y grows downwards, so the gain is turned over: a gain of 0 lies on the bottom edge
    // and one equal to `scale` on the top edge. A gain of 1 at scale 2 lies halfway up.
    return curveArea.getRelativePoint(position, static_cast<float>(1.0 - curve.gainAt(position) / scale));
}

juce::Point<float> VelocityPlot::positionOf(Handle handle) const
{
    const auto [low, high] = pairOf(curve, handle);
    const float leftmost = plot.getX() + handleInset, rightmost = plot.getRight() - handleInset;
    // In a plot from x 12 to 188 the handles keep within 17.5 and 182.5. With both values at the
    // top, the low one stops at 173.5 and the high one at 182.5, so they stay apart. A handle can
    // therefore stand a little beside the true position that `xOfVelocity` gives.
    const float lowX = std::max(leftmost, std::min(xOfVelocity(low), rightmost - handleSpacing));
    const float highX = std::max(lowX + handleSpacing, std::min(xOfVelocity(high), rightmost));
    return {isHighEnd(handle) ? highX : lowX, limitsRange(handle) ? plot.getY() + 5.0f : plot.getBottom() - 5.0f};
}

std::optional<VelocityMap::Handle> VelocityPlot::handleAt(juce::Point<float> point) const
{
    const bool inTopRow = point.y >= plot.getY() && point.y < plot.getY() + handleRowHeight;
    const bool inBottomRow = point.y > plot.getBottom() - handleRowHeight && point.y <= plot.getBottom();
    if (!inTopRow && !inBottomRow)
        return std::nullopt;

    const auto distanceTo = [&](Handle handle) { return std::abs(positionOf(handle).x - point.x); };
    // In a plot less than 24 px high the two rows overlap, and the bottom pair wins there.
    const auto low = inBottomRow ? Handle::SpreadLow : Handle::RangeLow;
    const auto high = inBottomRow ? Handle::SpreadHigh : Handle::RangeHigh;
    // Handles may be 9 px apart while each reaches 6 px to either side, so the nearer one is
    // taken; a tie goes to the low one.
    const auto nearer = distanceTo(low) <= distanceTo(high) ? low : high;
    return distanceTo(nearer) <= handleReach ? std::optional(nearer) : std::nullopt;
}

void VelocityPlot::paint(juce::Graphics& g, std::optional<Handle> dragged) const
{
    const auto bands = curve.layerBands();
    const double scale = curve.displayScale();
    fillAndStrokeThemed(g, plot, Theme::cornerRadius, ThemeColour::plot, ThemeColour::divider);
    {
        // The clip keeps the square bands and the hatching inside the rounded frame. It ends with
        // this block, so the flash may cross the frame and the caption can be drawn below it.
        const juce::Graphics::ScopedSaveState state(g);
        juce::Path inside;
        inside.addRoundedRectangle(plot.reduced(1.0f), Theme::cornerRadius - 1.0f);
        g.reduceClipRegion(inside);

        paintBands(g, bands);
        if (bands.empty())
            paintText(g, "NO SAMPLES", type::caps, ThemeColour::textMuted, curveArea.toNearestInt(),
                      juce::Justification::centred);
        else
            paintCurve(g, scale);
        paintSampleRange(g);
        paintHandles(g, dragged);
    }
    if (!bands.empty())
        paintFlash(g, scale);
    paintCaption(g, dragged, scale);
}

void VelocityPlot::paintBands(juce::Graphics& g, const std::vector<VelocityCurve::Band>& bands) const
{
    bool amber = false;
    for (const auto& band : bands) {
        // Flipped before use, so the first band is amber, the second black, and so on.
        amber = !amber;
        g.setColour(amber ? waveFillColour(waveColour(noAccentLane)) : themeColour(ThemeColour::black));
        // The extra half pixel covers the hairline that rounding could leave between neighbours. A
        // band from 0.25 to 0.5 in a 176 px plot starts 44 px in and is 44.5 px wide.
        g.fillRect(plot.withX(plot.getX() + band.lower * plot.getWidth())
                       .withWidth((band.upper - band.lower) * plot.getWidth() + 0.5f));
    }
}

void VelocityPlot::paintCurve(juce::Graphics& g, double scale) const
{
    juce::Path path;
    path.startNewSubPath(curvePoint(0.0f, scale));
    for (int i = 1; i <= curveSegments; ++i)
        path.lineTo(curvePoint(static_cast<float>(i) / curveSegments, scale));

    // The dark stroke goes first and is 1.6 px wider, which leaves a 0.8 px rim on both sides of
    // the light one. The dots below get the same rim.
    const auto edge = themeColour(ThemeColour::nearBlack), face = themeColour(ThemeColour::handleOnAccent);
    g.setColour(edge);
    g.strokePath(path, juce::PathStrokeType(3.4f));
    g.setColour(face);
    g.strokePath(path, juce::PathStrokeType(1.8f));

    for (const float velocity : curve.hitVelocities) {
        const auto dot = curvePoint(velocity, scale);
        fillCircle(g, dot, 5.6f, edge);
        fillCircle(g, dot, 4.0f, face);
    }
}

void VelocityPlot::paintExcluded(juce::Graphics& g, juce::Rectangle<float> part) const
{
    // When just one end is limited, the part at the other end has no width.
    if (part.isEmpty())
        return;

    g.setColour(themeColour(ThemeColour::plot, 128).darker(0.65f));
    g.fillRect(part);

    const juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(part.toNearestIntEdges());
    g.setColour(themeColour(ThemeColour::divider).withMultipliedAlpha(0.55f));
    // About 4.7 px in a 176 px plot. It must stay above 0 for the loop to end, which the plot's
    // minimum width ensures.
    const float step = plot.getWidth() * 7.0f / curveSegments;
    // The lines rise at 45 degrees, so they start one height to the left of the part to fill its
    // upper left corner. The clip cuts off what sticks out.
    for (float x = part.getX() - part.getHeight(); x < part.getRight(); x += step)
        g.drawLine(x, part.getBottom(), x + part.getHeight(), part.getY(), 0.7f);
}

void VelocityPlot::paintSampleRange(juce::Graphics& g) const
{
    if (curve.clipLow <= 0 && curve.clipHigh >= VelocityCurve::topVelocity)
        return;

    // These are the true positions, not those of the handles: with a low end of 0 the line is at
    // the plot's edge while its handle stands 5.5 px further in.
    const float low = xOfVelocity(curve.clipLow), high = xOfVelocity(curve.clipHigh);
    paintExcluded(g, plot.withRight(low));
    paintExcluded(g, plot.withLeft(high));

    g.setColour(themeColour(ThemeColour::accent, 140));
    for (const float x : {low, high})
        g.drawVerticalLine(juce::roundToInt(x), plot.getY() + handleRowHeight / 2.0f, curveArea.getBottom());
}

void VelocityPlot::paintHandles(juce::Graphics& g, std::optional<Handle> dragged) const
{
    for (const auto handle : {Handle::RangeLow, Handle::RangeHigh, Handle::SpreadLow, Handle::SpreadHigh}) {
        const auto face = juce::Rectangle(7.0f, 6.0f).withCentre(positionOf(handle));
        g.setColour(themeColour(ThemeColour::nearBlack));
        g.fillRoundedRectangle(face.expanded(0.8f), 2.8f);
        // The dragged handle is opaque, the others about 85 %. Without a dragged handle the
        // comparison fails for all four.
        g.setColour(themeColour(ThemeColour::handleOnAccent, handle == dragged ? 255 : 217));
        g.fillRoundedRectangle(face, 2.0f);
    }
}

void VelocityPlot::paintFlash(juce::Graphics& g, double scale) const
{
    const float level = flashLevel(map.flash, map.flashNow);
    const auto position = curve.clampToLayerBand(map.flashVelocity, map.flashGroup, map.flashMargin());
    // Nothing is drawn once the flash has faded, or when `clampToLayerBand` yields no position.
    if (level <= 0.0f || !position)
        return;

    const auto centre = curvePoint(*position, scale);
    // Drawn from the largest to the smallest, so that each stays visible around the next. This
    // circle's radius of 7.5 px is the one that `flashMargin` keeps clear of a band's edges.
    fillCircle(g, centre, 15.0f, themeColour(ThemeColour::handleOnAccent).withAlpha(level * 0.22f));
    fillCircle(g, centre, 11.0f, themeColour(ThemeColour::nearBlack).withAlpha(level * 0.6f));
    fillCircle(g, centre, 9.0f, juce::Colours::white.withAlpha(level));
}

void VelocityPlot::paintCaption(juce::Graphics& g, std::optional<Handle> dragged, double scale) const
{
    const auto row = plot.withY(plot.getBottom()).withHeight(12.0f).toNearestInt();
    // The two captions share one row, and the dragged pair's values take precedence over the
    // scale. The scale appears only above 1: a scale of 4 reads "4x".
    if (dragged) {
        const auto [low, high] = pairOf(curve, *dragged);
        const auto text =
            (limitsRange(*dragged) ? "SAMPLE RANGE  " : "SPREAD  ") + juce::String(low) + " - " + juce::String(high);
        paintText(g, text, type::caps, ThemeColour::textMuted, row, juce::Justification::centred);
    } else if (scale > 1.0) {
        paintText(g, juce::String(juce::roundToInt(scale)) + "x", type::caps, ThemeColour::textMuted, row,
                  juce::Justification::centredRight);
    }
}

} // namespace bt6::ui::edit
