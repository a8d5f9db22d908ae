/*
 * Paints button pictograms around a movable origin. `paintIcon` saves the graphics state, moves
 * the origin to the centre of the area, sets the colour and hands over to one painter, or fills a
 * shared glyph. The painters rely on that origin and colour and may change the state freely,
 * because it is restored on return. Angles are in degrees, clockwise from the top, as JUCE's arcs
 * have them.
 */
#include "ui/widgets/theme/Icons.h"

#include "ui/widgets/theme/Glyphs.h"
#include "ui/widgets/theme/Paint.h"

// Every icon is drawn around the origin, in fractions of `m`, the smaller side of its area.
namespace bt6::ui::widgets {
namespace {

using Point = juce::Point<float>;
using Box = juce::Rectangle<float>;
using juce::degreesToRadians;

// A fixed thickness in logical pixels, so lines drawn with it do not grow with the icon.
constexpr float lineThickness = 1.4f;

void fillTriangle(juce::Graphics& g, Point a, Point b, Point c, const juce::AffineTransform& placement)
{
    juce::Path triangle;
    triangle.addTriangle(a, b, c);
    g.fillPath(triangle, placement);
}

/// Points right, or left for a negative width.
void fillPointer(juce::Graphics& g, float width, float height)
{
    // The unit triangle is centred on the origin, so a width of -10 mirrors it and puts the tip at
    // x = -5.
    fillTriangle(g, {-0.5f, -0.5f}, {0.5f, 0.0f}, {-0.5f, 0.5f}, juce::AffineTransform::scale(width, height));
}

// An end smaller than the start runs anticlockwise: 90 to -90 goes from the right over the top to
// the left.
juce::Path arc(Point centre, float radius, float fromDegrees, float toDegrees)
{
    juce::Path path;
    path.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, degreesToRadians(fromDegrees),
                       degreesToRadians(toDegrees), true);
    return path;
}

void paintMagnifier(juce::Graphics& g, float m, bool withPlus)
{
    // The lens sits up and to the left to balance the handle. With `m` at 40 its left edge is at
    // -9.6 and the handle ends near 8.3.
    const Point lens(-0.06f * m, -0.06f * m);
    const float radius = 0.18f * m, bar = 0.56f * radius;
    // 135 degrees is the lower right of the rim, so the handle starts on the circle and continues
    // straight out from its centre.
    const auto rim = lens.getPointOnCircumference(radius, degreesToRadians(135.0f));

    auto path = polyline({rim, rim.translated(0.14f * m, 0.14f * m)});
    path.addEllipse(squareAround(lens, 2.0f * radius));
    path.addPath(polyline({lens.translated(-bar, 0.0f), lens.translated(bar, 0.0f)}));
    if (withPlus)
        path.addPath(polyline({lens.translated(0.0f, -bar), lens.translated(0.0f, bar)}));
    g.strokePath(path, roundStroke(lineThickness));
}

void paintWindows(juce::Graphics& g, float m, juce::Colour colour, bool solidFront)
{
    const float radius = 0.06f * m, thickness = std::max(0.08f * m, 1.0f);
    const auto back = Box(-0.18f, -0.4f, 0.58f, 0.58f) * m, front = Box(-0.4f, -0.08f, 0.48f, 0.48f) * m;
    g.drawRoundedRectangle(back, radius, thickness);

    // The front window first covers the part of the back one that it overlaps, which blends in
    // just on a background of the `raised` colour. A solid front gets a patch larger by one
    // thickness on each side, which leaves a gap between the two windows. The icon's colour has to
    // be set again afterwards.
    g.setColour(themeColour(ThemeColour::raised));
    g.fillRoundedRectangle(front.expanded(solidFront ? thickness : 0.0f), radius);
    g.setColour(colour);
    if (solidFront)
        g.fillRoundedRectangle(front, radius);
    else
        g.drawRoundedRectangle(front, radius, thickness);
}

void paintTray(juce::Graphics& g, float m, bool arrowDown)
{
    const auto box = Box(0.46f * m, 0.52f * m).withCentre({});
    const float rimY = box.getBottom() - 0.26f * box.getHeight();
    const float shaftEnd = box.getBottom() - 0.403f * box.getHeight(), barb = 0.3f * box.getWidth();
    // The shaft is the same both ways and the head changes ends. With `m` at 40 the shaft runs
    // from -10.4 to about 2.0: the down arrow has its tip at 2.0 and barbs at -3.5, the up arrow
    // its tip at -10.4 and barbs at -4.9.
    const float tipY = arrowDown ? shaftEnd : box.getY(), barbY = arrowDown ? tipY - barb : tipY + barb;

    auto path = polyline({{box.getX(), rimY}, box.getBottomLeft(), box.getBottomRight(), {box.getRight(), rimY}});
    path.addPath(polyline({{0.0f, box.getY()}, {0.0f, shaftEnd}}));
    path.addPath(polyline({{-barb, barbY}, {0.0f, tipY}, {barb, barbY}}));
    g.strokePath(path, roundStroke(std::max(0.055f * m, lineThickness)));
}

void paintReturnToStart(juce::Graphics& g, float m)
{
    g.fillRect(Box(-0.25f, -0.21f, 0.065f, 0.42f) * m);
    fillTriangle(g, {-0.11f, 0.0f}, {0.25f, -0.21f}, {0.25f, 0.21f}, juce::AffineTransform::scale(m));
}

void paintHeadphones(juce::Graphics& g, float m)
{
    const float bandY = 0.02f * m;
    g.strokePath(arc({0.0f, bandY}, 0.34f * m, 90.0f, -90.0f), roundStroke(std::max(0.09f * m, 1.0f)));
    // The values are the left edges of the two ear pads. Each pad is 0.2 wide, so they are centred
    // at -0.31 and 0.31 and cover the band's ends at -0.34 and 0.34.
    for (const float x : {-0.41f, 0.21f})
        g.fillRoundedRectangle(x * m, bandY - 0.045f * m, 0.2f * m, 0.3f * m, 0.06f * m);
}

void paintTrims(juce::Graphics& g)
{
    // These sizes are in pixels and do not follow the area, unlike those of the other painters
    // here.
    constexpr float halfWidth = 8.0f, halfGap = 2.0f, thickness = 1.75f;
    float y = -5.0f;
    for (const float position : {0.30f, 0.72f, 0.46f}) {
        // Maps a share of 0 to 1 onto -8 to 8: 0.30 gives x = -3.2. The line then stops at -5.2
        // and resumes at -1.2, beneath the handle's outline, so the handle's inside stays open.
        const float x = (2.0f * position - 1.0f) * halfWidth;
        g.drawLine(-halfWidth, y, x - halfGap, y, thickness);
        g.drawLine(x + halfGap, y, halfWidth, y, thickness);
        g.drawRoundedRectangle(Box(3.5f, 4.0f).withCentre({x, y}), 1.0f, thickness);
        y += 5.0f;
    }
}

void paintRefresh(juce::Graphics& g, float m)
{
    const float radius = 0.265f * m;
    // Two arcs of 120 degrees, from -60 to 60 and from 120 to 240, leave gaps of 60 degrees for
    // the arrowheads.
    for (const float endDegrees : {60.0f, 240.0f}) {
        g.strokePath(arc({}, radius, endDegrees - 120.0f, endDegrees), roundStroke(lineThickness));
        // The head is made pointing right, lifted to the top of the circle and then turned to the
        // arc's end. In this order it always points along the circle, clockwise.
        fillTriangle(g, {-0.06f, -0.09f}, {-0.06f, 0.09f}, {0.08f, 0.0f},
                     juce::AffineTransform::scale(m).translated(0.0f, -radius).rotated(degreesToRadians(endDegrees)));
    }
}

void paintCircularArrow(juce::Graphics& g, float m, bool mirrored)
{
    const float side = 0.56f * m;
    const auto flip = juce::AffineTransform::scale(mirrored ? -1.0f : 1.0f, 1.0f);
    // The arc goes anticlockwise for 270 degrees, from the lower left by way of the bottom, right
    // and top to the upper left, where the head sits. Redo mirrors arc and head with the same
    // transform, so the two cannot drift apart.
    g.strokePath(arc({}, 0.415f * side, 225.0f, -45.0f), roundStroke(0.17f * side), flip);

    juce::Path head;
    head.addTriangle(Point(-0.5f, -0.48f) * side, Point(-0.1f, -0.08f) * side, Point(-0.5f, -0.08f) * side);
    g.fillPath(head.createPathWithRoundedCorners(0.045f * side), flip);
}

void paintWaveform(juce::Graphics& g, float m)
{
    // The seven bars are 2.5 units apart and run from -7.5 to 7.5, so the 15 units fill 0.53 of
    // `m`. Another bar would put the row off centre unless the start and this divisor change as
    // well.
    const float unit = 0.53f * m / 15.0f;
    juce::Path strokes;
    float x = -7.5f;
    for (const float peak : {1.0f, 7.0f, 5.0f, 3.6f, 2.4f, 1.5f, 0.8f}) {
        strokes.addPath(polyline({Point(x, -peak) * unit, Point(x, peak) * unit}));
        x += 2.5f;
    }
    g.strokePath(strokes, roundStroke(lineThickness));
}

} // namespace

void paintIcon(juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour, float glyphSize)
{
    const juce::Graphics::ScopedSaveState saved(g);
    g.addTransform(juce::AffineTransform::translation(area.getCentre()));
    g.setColour(colour);

    const float m = std::min(area.getWidth(), area.getHeight());
    // The empty bounds keep the glyph at the origin, which the transform above has already moved
    // to the area's centre.
    const auto fillGlyph = [&](GlyphKind kind) { g.fillPath(glyphPath(kind, {}, glyphSize)); };
    switch (icon) {
    case Icon::ZoomIn: return paintMagnifier(g, m, true);
    case Icon::ZoomOut: return paintMagnifier(g, m, false);
    case Icon::Expand: return paintWindows(g, m, colour, false);
    case Icon::Collapse: return paintWindows(g, m, colour, true);
    case Icon::Load: return paintTray(g, m, true);
    case Icon::Export: return paintTray(g, m, false);
    case Icon::Play: return fillPointer(g, 0.42f * m, 0.42f * m);
    case Icon::Stop: return g.fillRoundedRectangle(squareAround({}, 0.42f * m), 0.04f * m);
    case Icon::ReturnToStart: return paintReturnToStart(g, m);
    case Icon::StepLeft: return fillPointer(g, -0.25f * m, 0.38f * m);
    case Icon::StepRight: return fillPointer(g, 0.25f * m, 0.38f * m);
    case Icon::Headphones: return paintHeadphones(g, m);
    case Icon::Trims: return paintTrims(g);
    case Icon::Refresh: return paintRefresh(g, m);
    case Icon::Undo: return paintCircularArrow(g, m, false);
    case Icon::Redo: return paintCircularArrow(g, m, true);
    case Icon::Gear: return fillGlyph(GlyphKind::gear);
    case Icon::Close: return fillGlyph(GlyphKind::cross);
    case Icon::Plus: return fillGlyph(GlyphKind::plus);
    case Icon::Minus: return fillGlyph(GlyphKind::minus);
    case Icon::Heart: return fillGlyph(GlyphKind::heart);
    case Icon::Previous: return fillGlyph(GlyphKind::triangleLeft);
    case Icon::Next: return fillGlyph(GlyphKind::triangleRight);
    case Icon::Sliders: return fillGlyph(GlyphKind::sliders);
    case Icon::Waveform: return paintWaveform(g, m);
    case Icon::Letter: return;
    }
}

} // namespace bt6::ui::widgets
