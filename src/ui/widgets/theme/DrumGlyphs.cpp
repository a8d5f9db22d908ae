/*
 * Strokes small line icons in code: drums and hi-hats on a 24-unit grid, and a gear wheel from
 * circles and spokes. For a drum icon, `trace` picks the strokes, `GridPen` gathers them in one
 * path, and a single stroke call paints that path, so crossing lines do not darken each other in a
 * translucent colour. The grid makes the icon scale with its area, while the line thickness and
 * the level and upright strokes are rounded to device pixels. The gear shares neither the grid nor
 * the rounding.
 */
#include "ui/widgets/theme/DrumGlyphs.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::widgets {
namespace {

/// Collects strokes that are given on a square grid of 24 units. Level and upright ones land on device pixels.
class GridPen {
public:
    static constexpr float middle = 12.0f;

    // The line is 2.2 units thick but at least 1.1 logical pixels, then rounded to a whole number
    // of device pixels. A 24-pixel square at scale 2 gives 2.2 * 2 = 4.4, rounded to 4 device
    // pixels, thus a thickness of 2.
    GridPen(juce::Rectangle<float> square, float pixelScale)
        : origin(square.getTopLeft()), unit(square.getWidth() / 24.0f), scale(pixelScale),
          thickness(std::max(std::round(std::max(2.2f * unit, 1.1f) * scale), 1.0f) / scale)
    {}

    void line(float x1, float y1, float x2, float y2) { add(at(x1, y1), at(x2, y2)); }
    void upright(float x, float top, float bottom) { add(onColumn(x, top), onColumn(x, bottom)); }

    // Both ends take the one snapped row, so the line stays exactly level.
    void level(float y, float left, float right)
    {
        const float row = snapped(at(left, y).y);
        add(at(left, y).withY(row), at(right, y).withY(row));
    }

    /// A drum seen from the side.
    void drum(float halfWidth, float bottom)
    {
        const float left = middle - halfWidth, right = middle + halfWidth;
        // Wider drums are also taller. The floor tom, with half width 9.2 and bottom 21, gets a
        // top of 21 - 15.86 = 5.14. `rim` is half the ellipse's height of 3.6 below the top, where
        // the ellipse is widest, so the walls start at its sides.
        const float top = bottom - (1.05f * halfWidth + 6.2f), rim = top + 1.8f, foot = bottom - 1.4f;
        path.addEllipse({at(left, top), at(right, top + 3.6f)});
        upright(left, rim, foot);
        upright(right, rim, foot);
        // The curve starts and ends on the same snapped columns as the walls, or it would miss
        // their feet by a fraction of a pixel.
        path.startNewSubPath(onColumn(left, foot));
        path.quadraticTo(at(middle, bottom + 0.6f), onColumn(right, foot));
    }

    void stroke(juce::Graphics& g) const { g.strokePath(path, roundStroke(thickness)); }

private:
    juce::Point<float> at(float x, float y) const { return origin + juce::Point(x, y) * unit; }
    juce::Point<float> onColumn(float x, float y) const { return at(x, y).withX(snapped(at(x, y).x)); }
    // Rounds the line's near edge instead of its centre. As the thickness is a whole number of
    // device pixels, the far edge then lands on a boundary too: at scale 1 and thickness 2, a
    // centre of 11.3 has its edge at 10.3, which becomes 10, and the centre moves to 11.
    float snapped(float centre) const
    {
        return std::round((centre - thickness / 2.0f) * scale) / scale + thickness / 2.0f;
    }

    void add(juce::Point<float> from, juce::Point<float> to)
    {
        path.startNewSubPath(from);
        path.lineTo(to);
    }

    const juce::Point<float> origin;
    // The order matters: members are initialised as declared, and `thickness` is computed from
    // `unit` and `scale`.
    const float unit, scale, thickness;
    juce::Path path;
};

void trace(GridPen& pen, DrumClassGlyph glyph)
{
    constexpr float rod = GridPen::middle;
    switch (glyph) {
    case DrumClassGlyph::FloorTom: return pen.drum(9.2f, 21.0f);
    case DrumClassGlyph::LowTom: return pen.drum(7.8f, 20.2f);
    case DrumClassGlyph::MidTom: return pen.drum(6.4f, 19.4f);
    case DrumClassGlyph::HighTom: return pen.drum(5.0f, 18.6f);
    case DrumClassGlyph::ClosedHat:
        pen.upright(rod, 4.6f, 9.4f);
        pen.level(11.0f, 3.6f, 20.4f);
        pen.level(13.6f, 3.6f, 20.4f);
        return pen.upright(rod, 14.8f, 19.4f);
    case DrumClassGlyph::HalfHat:
        pen.level(6.2f, 4.6f, 19.4f);
        pen.level(8.8f, 4.6f, 19.4f);
        pen.upright(rod, 10.0f, 17.0f);
        pen.line(6.2f, 20.8f, 16.4f, 16.6f);
        return pen.level(21.2f, 5.0f, 19.0f);
    case DrumClassGlyph::OpenHat:
        pen.upright(rod, 3.6f, 6.6f);
        pen.line(3.6f, 9.6f, 20.4f, 5.8f);
        pen.level(14.6f, 3.6f, 20.4f);
        return pen.upright(rod, 15.8f, 20.4f);
    }
}

} // namespace

void paintDrumClassGlyph(juce::Graphics& g, juce::Rectangle<float> area, DrumClassGlyph glyph, juce::Colour colour)
{
    if (area.isEmpty())
        return;

    // The lower limit of 1 keeps a reduced scale from making the snapping coarser than a logical
    // pixel.
    GridPen pen(squareAround(area.getCentre(), std::min(area.getWidth(), area.getHeight())),
                std::max(g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f));
    trace(pen, glyph);
    g.setColour(colour);
    pen.stroke(g);
}

void paintGearGlyph(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    constexpr int spokeCount = 8;
    // The margin of 1.5 leaves room for the stroke beyond the spokes. A 20-pixel area gives radius
    // 8.5, spokes to 8.08 and a stroke of 1.87, so the round tips end near 9.0, inside the 10
    // available. A side of 3 or less paints nothing.
    const float radius = std::min(area.getWidth(), area.getHeight()) / 2.0f - 1.5f;
    if (radius <= 0.0f)
        return;

    const auto centre = area.getCentre();
    const float wheel = 0.62f * radius, hub = 0.22f * radius, reach = 0.95f * radius;
    juce::Path path;
    path.addEllipse(squareAround(centre, 2.0f * wheel));
    path.addEllipse(squareAround(centre, 2.0f * hub));
    for (int spoke = 0; spoke < spokeCount; ++spoke) {
        const float angle = juce::MathConstants<float>::twoPi * static_cast<float>(spoke) / spokeCount;
        path.startNewSubPath(centre.getPointOnCircumference(wheel, angle));
        path.lineTo(centre.getPointOnCircumference(reach, angle));
    }
    g.setColour(colour);
    g.strokePath(path, roundStroke(std::max(hub, 1.0f)));
}

} // namespace bt6::ui::widgets
