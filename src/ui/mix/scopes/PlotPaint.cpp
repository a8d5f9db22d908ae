/*
 * Draws the panel around a plot and turns trace columns into paths. The line, area and envelope
 * shapes share one list of outline points, so they follow the same curve. A view fills the panel
 * first, draws its content, and strokes the panel last, since the stroke also covers the content's
 * square corners.
 */
#include "ui/mix/scopes/PlotPaint.h"

namespace bt6::ui::mix {
namespace {

using Points = std::vector<juce::Point<float>>;

/// From edge to edge. Points inside a level stretch are left out, as most of a trace is silence.
Points outlinePoints(const Columns& columns, juce::Rectangle<float> plot, float fill)
{
    if (columns.empty() || plot.isEmpty())
        return {};

    const auto yOf = [&](float value) {
        // In a plot 100 high with a fill of 0.92, a value of 1 lies 92 above the bottom; values
        // outside 0 to 1 are clamped.
        return plot.getBottom() - std::clamp(value, 0.0f, 1.0f) * fill * plot.getHeight();
    };
    const float columnWidth = plot.getWidth() / static_cast<float>(columns.size());

    Points points{{plot.getX(), yOf(columns.front())}};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const float y = yOf(columns[i]);
        // A column stays if it differs from the last kept point or from its right neighbour. Of 0,
        // 0, 0, 1 the last two stay, so the rise keeps its slope; the edge points are added
        // separately.
        if (y != points.back().y || y != yOf(columns[std::min(i + 1, columns.size() - 1)]))
            points.emplace_back(plot.getX() + columnWidth * (static_cast<float>(i) + 0.5f), y);
    }
    points.emplace_back(plot.getRight(), yOf(columns.back()));
    return points;
}

juce::Path pathThrough(const Points& points)
{
    juce::Path path;
    for (const auto& point : points)
        &point == points.data() ? path.startNewSubPath(point) : path.lineTo(point);
    return path;
}

} // namespace

void paintCardShadow(juce::Graphics& g, juce::Rectangle<int> card)
{
    constexpr int haloWidth = 6;
    // Skips the shadow when the clip lies wholly inside the card or misses the card and its halo.
    if (!card.isEmpty() && !card.contains(g.getClipBounds()) && g.clipRegionIntersects(card.expanded(haloWidth)))
        paintSoftShadow(g, card.toFloat(), Theme::cardRadius);
}

void fillViewPanel(juce::Graphics& g, juce::Rectangle<int> bounds)
{
    g.setColour(themeColour(ThemeColour::plot));
    g.fillRoundedRectangle(bounds.toFloat(), cornerRadiusFor(bounds.toFloat()));
}

void strokeViewPanel(juce::Graphics& g, juce::Rectangle<int> bounds, ThemeColour behind)
{
    const auto panel = bounds.toFloat();
    juce::Path corners;
    corners.addRectangle(panel.expanded(1.0f));
    corners.addRoundedRectangle(panel, cornerRadiusFor(panel));
    // The even-odd rule makes the rounded panel a hole in the larger rectangle, so only the
    // corners and a thin rim are filled and the plot stays visible.
    corners.setUsingNonZeroWinding(false);
    g.setColour(themeColour(behind));
    g.fillPath(corners);

    g.setColour(themeColour(ThemeColour::divider));
    strokeInside(g, panel, cornerRadiusFor(panel));
}

float alignToDevicePixels(juce::Graphics& g, const juce::Component& view)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto inWindow = view.getTopLevelComponent()->getLocalArea(&view, view.getLocalBounds().toFloat());
    // The scale is in pixels per view unit, while inWindow is in window units, hence the width
    // ratio. A view 100 wide, shown 150 wide at x 10.5 with scale 1.5, starts at pixel 10.5 and is
    // shifted by 0.5 / 1.5 units. The transform stays on the graphics context for later drawing.
    const float originPixels = inWindow.getX() * scale * static_cast<float>(view.getWidth()) / inWindow.getWidth();
    g.addTransform(juce::AffineTransform::translation((std::round(originPixels) - originPixels) / scale, 0.0f));
    return scale;
}

juce::Path curvePath(const Columns& columns, juce::Rectangle<float> plot, float fill)
{
    return pathThrough(outlinePoints(columns, plot, fill));
}

juce::Path areaPath(const Columns& columns, juce::Rectangle<float> plot, float fill)
{
    auto path = curvePath(columns, plot, fill);
    // An empty curve stays empty instead of gaining a shape from the corners alone.
    if (!path.isEmpty()) {
        path.lineTo(plot.getBottomRight());
        path.lineTo(plot.getBottomLeft());
        path.closeSubPath();
    }
    return path;
}

juce::Path envelopePath(const Columns& columns, juce::Rectangle<float> plot, float fill)
{
    const auto upperEdge = outlinePoints(columns, plot.withBottom(plot.getCentreY()), fill);
    auto path = pathThrough(upperEdge);
    // Walks back from right to left, mirroring each point about the centre, so both edges form one
    // closed outline. With the centre at 50, a point at 4 returns at 96.
    for (auto point = upperEdge.rbegin(); point != upperEdge.rend(); ++point)
        path.lineTo(point->x, 2.0f * plot.getCentreY() - point->y);
    path.closeSubPath();
    return path;
}

} // namespace bt6::ui::mix
