/*
 * Paints an EQ graph in layers that share one EqGeometry, so lines, curves, nodes and readout line
 * up. The grid, spectrum, nodes and readout are worked out at each call, whereas EqCurves turns
 * its strokes and the selected band's area into filled outlines once, in its constructor. Its
 * outlines therefore fit one size, one set of bands and one selection, and the owner has to build
 * a new object when one of these changes.
 */
#include "ui/mix/eq/EqGraph.h"

#include "ui/mix/scopes/PlotPaint.h"

namespace bt6::ui::mix {
namespace {

struct GridLine {
    double hz;
    const char* label = nullptr;
};

constexpr GridLine frequencyLines[] = {{50}, {100, "100"}, {200}, {500}, {1000, "1k"}, {2000}, {5000}, {10000, "10k"}};
constexpr float leastHeightForLabels = 60.0f;

void paintGridLabels(juce::Graphics& g, const EqGeometry& graph)
{
    using juce::Justification;
    const auto paintLabel = [&g](const char* text, juce::Rectangle<int> box, Justification justification) {
        paintText(g, text, type::tiny, ThemeColour::textMuted, box, justification);
    };

    for (const auto& [hz, label] : frequencyLines) {
        const auto x = static_cast<int>(graph.xOf(hz)), y = static_cast<int>(graph.height) - 14;
        // A label takes 3 pixels of gap and 30 of width. At x = 480 in a graph 500 wide, 513 does
        // not fit, so the box moves to 447 and its text ends 3 pixels left of the line.
        const bool fitsRight = static_cast<float>(x + 33) <= graph.width;
        if (label != nullptr)
            paintLabel(label, {fitsRight ? x + 3 : x - 33, y, 30, 12},
                       fitsRight ? Justification::centredLeft : Justification::centredRight);
    }
    paintLabel("+12", {4, static_cast<int>(graph.yOf(12.0)) - 6, 26, 12}, Justification::centredLeft);
    paintLabel("-12", {4, static_cast<int>(graph.yOf(-12.0)) - 6, 26, 12}, Justification::centredLeft);
}

} // namespace

void paintEqGrid(juce::Graphics& g, const EqGeometry& graph)
{
    for (const auto& [hz, label] : frequencyLines) {
        g.setColour(themeColour(ThemeColour::divider, label != nullptr ? 140 : 70));
        g.fillRect(std::trunc(graph.xOf(hz)), 0.0f, 1.0f, graph.height);
    }
    for (const int db : {-12, -6, 6, 12, 0}) {
        g.setColour(themeColour(ThemeColour::divider, db == 0 ? 230 : 70));
        g.fillRect(0.0f, std::trunc(graph.yOf(db)), graph.width, 1.0f);
    }
    if (graph.height >= leastHeightForLabels)
        paintGridLabels(g, graph);
}

void paintEqSpectrum(juce::Graphics& g, const EqGeometry& graph, const SpectrumScope& scope)
{
    constexpr float shownDb = 84.0f;

    auto columns = scope.spectrumColumns(static_cast<int>(graph.width));
    smoothColumns(columns);
    // Turns decibels into a share of the height: 0 dB gives 1, -42 dB gives 0.5 and -84 dB gives
    // 0.
    for (auto& level : columns)
        level = 1.0f + level / shownDb;

    const juce::Rectangle plot(graph.width, graph.height);
    g.setColour(laneTint(graph.stage.lane, 46));
    g.fillPath(areaPath(columns, plot, 1.0f));
    g.setColour(laneTint(graph.stage.lane, 184));
    g.strokePath(curvePath(columns, plot, 1.0f), roundStroke(1.2f));
}

EqCurves::EqCurves(const EqGeometry& graph)
{
    for (int band = 0; band < eqBandCount; ++band) {
        if (!graph.stage.response().isBandActive(band))
            continue;

        const auto curve = graph.curveOf(band);
        const bool selected = graph.stage.selectedBand() == band;
        if (selected) {
            // The curve runs from left to right, so the area goes back along the 0 dB line from
            // the right edge. The reference must not be used after the next emplace_back, which
            // may move the shapes.
            auto& area = shapes.emplace_back(Shape{curve, 31}).path;
            area.lineTo(graph.width, graph.yOf(0.0));
            area.lineTo(0.0f, graph.yOf(0.0));
            area.closeSubPath();
        }
        addStroke(curve, 1.0f, selected ? 230 : 128);
    }
    addStroke(graph.curveOf(std::nullopt), 2.2f, 242);
}

void EqCurves::addStroke(const juce::Path& curve, float thickness, std::uint8_t alpha)
{
    // Stores the outline of the stroke rather than the line itself, so paint() can fill strokes
    // and areas alike.
    roundStroke(thickness).createStrokedPath(shapes.emplace_back(Shape{{}, alpha}).path, curve);
}

void EqCurves::paint(juce::Graphics& g, int lane) const
{
    for (const auto& [path, alpha] : shapes) {
        g.setColour(laneTint(lane, alpha));
        g.fillPath(path);
    }
}

void paintEqNode(juce::Graphics& g, const EqGeometry& graph, int band, bool underPointer)
{
    constexpr float leastRadiusForNumber = 6.0f;

    const float radius = graph.nodeRadius() + (underPointer ? 1.5f : 0.0f);
    const auto disc = squareAround(graph.nodeOf(band), 2.0f * radius);
    const auto accent = accentColour(graph.stage.lane), bright = themeColour(ThemeColour::textStrong);
    const bool selected = graph.stage.selectedBand() == band;

    g.setColour(themeColour(ThemeColour::plot));
    // A rim in the plot's colour sets the node apart from the curves beneath it.
    g.fillEllipse(disc.expanded(1.5f));
    g.setColour(selected ? bright : accent);
    g.fillEllipse(disc);
    if (selected || underPointer) {
        g.setColour(selected ? accent : bright);
        g.drawEllipse(disc, 1.2f);
    }
    // The node's radius is 6% of the height within 3.5 to 7, so numbers appear from a height of
    // about 100, or about 75 under the pointer.
    if (radius >= leastRadiusForNumber) {
        g.setColour(themeColour(ThemeColour::plot));
        g.setFont(makeFont(type::caps));
        g.drawText(juce::String(band + 1), disc, juce::Justification::centred, false);
    }
}

void paintEqReadout(juce::Graphics& g, const EqGeometry& graph, int band)
{
    const juce::String text = formatEqReadout(graph.stage.band(band));
    const auto node = graph.nodeOf(band);
    const float radius = graph.nodeRadius();
    const float width = textWidth(text, type::tiny) + 8.0f, height = type::tiny.size + 5.0f;

    // The box starts above and to the right of the node, moves to its left side if it would cross
    // the right edge, and below it if it would cross the top.
    juce::Rectangle box(node.x + radius + 4.0f, node.y - radius - height - 2.0f, width, height);
    if (box.getRight() > graph.width)
        box.setX(std::max(node.x - radius - 4.0f - width, 1.0f));
    if (box.getY() < 1.0f)
        box.setY(node.y + radius + 2.0f);

    g.setColour(themeColour(ThemeColour::plot, 224));
    g.fillRoundedRectangle(box, cornerRadiusFor(box, Theme::smallRadius));
    paintText(g, text, type::tiny, ThemeColour::textStrong, box.toNearestInt(), juce::Justification::centred);
}

} // namespace bt6::ui::mix
