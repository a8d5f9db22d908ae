/*
 * Builds symbols as closed outlines that a caller can fill with one colour. `glyphPath` has
 * `aroundOrigin` choose the builder for the kind, then moves the result to the centre of the
 * bounds. Builders that think in lines pass them through `stroked`, which turns a line into the
 * outline of its stroke, so callers need not know which symbols are made of lines. Several
 * thicknesses have a lower limit in pixels, so small symbols are relatively bolder. `glyphAspect`
 * is a separate table that must be kept in step with the builders by hand.
 */
#include "ui/widgets/theme/Glyphs.h"

#include "ui/widgets/theme/Paint.h"

// Every glyph is built around the origin, in fractions of its size `s`.
namespace bt6::ui {
namespace {

using Point = juce::Point<float>;
using Caps = juce::PathStrokeType::EndCapStyle;
constexpr float pi = juce::MathConstants<float>::pi;

// Joins are mitred, which keeps corners sharp. The caps matter just for open lines.
juce::Path stroked(const juce::Path& line, float thickness, Caps caps)
{
    juce::Path outline;
    juce::PathStrokeType(thickness, juce::PathStrokeType::mitered, caps).createStrokedPath(outline, line);
    return outline;
}

juce::Path triangle(Point a, Point b, Point c, float s)
{
    juce::Path path;
    path.addTriangle(a * s, b * s, c * s);
    return path;
}

// Traces the teeth clockwise from the top, 45 degrees apart. A tooth spans 27 degrees at its root
// and about 17 at its tip, which leaves 18 degrees of gap.
juce::Path gear(float s)
{
    constexpr int toothCount = 8;
    constexpr float rootHalfAngle = 0.23561947f, tipHalfAngle = 0.14922565f, pitch = 2.0f * pi / toothCount;
    const auto onRoot = [s](float angle) { return Point().getPointOnCircumference(0.19f * s, angle); };
    const auto onTip = [s](float angle) { return Point().getPointOnCircumference(0.26f * s, angle); };

    juce::Path teeth;
    teeth.startNewSubPath(onRoot(-rootHalfAngle));
    for (int tooth = 0; tooth < toothCount; ++tooth) {
        const float angle = static_cast<float>(tooth) * pitch;
        // The first tooth's root point already started the sub-path, so adding it again would make
        // a segment of no length.
        if (tooth > 0)
            teeth.lineTo(onRoot(angle - rootHalfAngle));
        teeth.lineTo(onTip(angle - tipHalfAngle));
        teeth.lineTo(onTip(angle + tipHalfAngle));
        teeth.lineTo(onRoot(angle + rootHalfAngle));
        // A point in the middle of the gap makes its floor follow the root circle more closely
        // than one straight line would.
        teeth.lineTo(onRoot(angle + pitch / 2.0f));
    }
    teeth.closeSubPath();

    auto path = teeth.createPathWithRoundedCorners(0.03f * s);
    path.addEllipse(squareAround({}, 0.16f * s));
    // With the even-odd rule the inner circle is a hole whichever way it is wound. The path
    // carries this setting to the caller's fill.
    path.setUsingNonZeroWinding(false);
    return path;
}

// The limit takes over below a size of 12: size 10 gives 1.2 rather than 1.0, size 20 gives 2.0.
float barThickness(float s)
{
    return std::max(0.1f * s, 1.2f);
}

juce::Path cross(float s)
{
    const float arm = 0.28f * s;
    auto lines = polyline({{-arm, -arm}, {arm, arm}});
    lines.addPath(polyline({{arm, -arm}, {-arm, arm}}));
    return stroked(lines, barThickness(s), Caps::rounded);
}

juce::Path minus(float s)
{
    const float thickness = barThickness(s);
    juce::Path path;
    path.addRoundedRectangle(-0.26f * s, -thickness / 2.0f, 0.52f * s, thickness, 0.3f * thickness);
    return path;
}

// The rotated bar is wound the same way as the first, so the non-zero rule keeps the crossing
// filled.
juce::Path plus(float s)
{
    auto path = minus(s);
    path.addPath(minus(s), juce::AffineTransform::rotation(pi / 2.0f));
    return path;
}

// Drawn in a unit box from the bottom tip, up the left side, through the notch at (0.5, 0.17) and
// down the right. The right half mirrors the left at 1 - x, so a change to one side needs its
// twin.
juce::Path heart(float s)
{
    juce::Path path;
    path.startNewSubPath(0.5f, 1.0f);
    path.cubicTo(0.14f, 0.70f, 0.0f, 0.48f, 0.0f, 0.29f);
    path.cubicTo(0.0f, 0.11f, 0.13f, 0.0f, 0.28f, 0.0f);
    path.cubicTo(0.39f, 0.0f, 0.46f, 0.07f, 0.5f, 0.17f);
    path.cubicTo(0.54f, 0.07f, 0.61f, 0.0f, 0.72f, 0.0f);
    path.cubicTo(0.87f, 0.0f, 1.0f, 0.11f, 1.0f, 0.29f);
    path.cubicTo(1.0f, 0.48f, 0.86f, 0.70f, 0.5f, 1.0f);
    path.closeSubPath();
    // The shift must come before the scaling, because half a unit is half the box only while the
    // box is still 1 wide.
    path.applyTransform(juce::AffineTransform::translation(-0.5f, -0.5f).scaled(0.82f * s, 0.74f * s));
    return path;
}

juce::Path play(float s)
{
    // Shifted right, so that its weight rather than its box is centred.
    constexpr float width = 0.62f, left = -0.42f * width;
    // At size 20 the triangle runs from x = -5.2 to 7.2, so the tip reaches 1 beyond half its
    // width of 12.4.
    return triangle({left, -0.35f}, {left + width, 0.0f}, {left, 0.35f}, s);
}

juce::Path copy(float s)
{
    const float shift = 0.13f * s;
    juce::Path squares;
    squares.addRectangle(squareAround({shift, -shift}, 0.46f * s));
    squares.addRectangle(squareAround({-shift, shift}, 0.46f * s));
    return stroked(squares, std::max(0.075f * s, 1.0f), Caps::butt);
}

juce::Path chevronRight(float s)
{
    return stroked(polyline({{-0.08f * s, -0.19f * s}, {0.08f * s, 0.0f}, {-0.08f * s, 0.19f * s}}),
                   std::max(0.085f * s, 1.0f), Caps::rounded);
}

juce::Path sliders(float s)
{
    const float left = -0.36f * s, width = 0.72f * s, thickness = std::max(0.07f * s, 1.0f);
    juce::Path path;
    float y = -0.22f * s;
    // Each value is the knob's place along its bar. At size 20 the bar starts at -7.2 and is 14.4
    // long, so 0.28 puts the first knob at about -3.2.
    for (const float position : {0.28f, 0.70f, 0.46f}) {
        path.addRoundedRectangle(left, y - thickness / 2.0f, width, thickness, thickness / 2.0f);
        path.addEllipse(squareAround({left + width * position, y}, 0.18f * s));
        y += 0.22f * s;
    }
    return path;
}

juce::Path lock(float s)
{
    const float halfHeight = 0.38f * s, thickness = std::max(0.1f * s, 1.0f), shackleRadius = 0.17f * s;
    // The shackle's centre is placed so that the outer edge of its stroke touches the top. At size
    // 20 the centre is at -7.6 + 1 + 3.4 = -3.2, and 3.4 + 1 above it is -7.6 again.
    const float shackleY = -halfHeight + thickness / 2.0f + shackleRadius, bodyTop = halfHeight - 0.44f * s;

    auto shackle = polyline({{-shackleRadius, bodyTop + thickness}, {-shackleRadius, shackleY}});
    // The arc runs over the top from left to right and continues the current sub-path, so legs and
    // arc are stroked as one line.
    shackle.addCentredArc(0.0f, shackleY, shackleRadius, shackleRadius, 0.0f, -pi / 2.0f, pi / 2.0f);
    shackle.lineTo(shackleRadius, bodyTop + thickness);

    // The legs reach one thickness below the body's top, so the two parts overlap instead of
    // merely touching.
    auto path = stroked(shackle, thickness, Caps::butt);
    path.addRoundedRectangle(-0.28f * s, bodyTop, 0.56f * s, halfHeight - bodyTop, std::max(0.08f * s, 0.8f));
    return path;
}

juce::Path aroundOrigin(GlyphKind kind, float s)
{
    switch (kind) {
    case GlyphKind::gear: return gear(s);
    case GlyphKind::cross: return cross(s);
    case GlyphKind::plus: return plus(s);
    case GlyphKind::minus: return minus(s);
    case GlyphKind::heart: return heart(s);
    case GlyphKind::play: return play(s);
    case GlyphKind::copy: return copy(s);
    case GlyphKind::triangleLeft: return triangle({0.17f, -0.21f}, {-0.17f, 0.0f}, {0.17f, 0.21f}, s);
    case GlyphKind::triangleRight: return triangle({-0.17f, -0.21f}, {0.17f, 0.0f}, {-0.17f, 0.21f}, s);
    case GlyphKind::triangleDown: return triangle({-0.18f, -0.12f}, {0.18f, -0.12f}, {0.0f, 0.12f}, s);
    case GlyphKind::chevronRight: return chevronRight(s);
    case GlyphKind::sliders: return sliders(s);
    case GlyphKind::lock: return lock(s);
    }
    return {};
}

} // namespace

// These widths are typed in, not measured. The cross, for example, has two arms of 0.28 plus a bar
// of 0.1, which makes 0.66. Where a builder's minimum thickness applies, the drawn symbol can be
// wider.
float glyphAspect(GlyphKind kind) noexcept
{
    switch (kind) {
    case GlyphKind::gear:
    case GlyphKind::plus:
    case GlyphKind::minus: return 0.52f;
    case GlyphKind::cross: return 0.66f;
    case GlyphKind::heart: return 0.82f;
    case GlyphKind::play: return 0.62f;
    case GlyphKind::copy:
    case GlyphKind::sliders: return 0.72f;
    case GlyphKind::triangleLeft:
    case GlyphKind::triangleRight: return 0.34f;
    case GlyphKind::triangleDown: return 0.36f;
    case GlyphKind::chevronRight: return 0.22f;
    case GlyphKind::lock: return 0.56f;
    }
    return 0.6f;
}

// Just the centre of `bounds` counts: the path is neither scaled nor clipped to it, and an empty
// rectangle leaves the glyph around the origin.
juce::Path glyphPath(GlyphKind kind, juce::Rectangle<float> bounds, float size)
{
    auto path = aroundOrigin(kind, size);
    path.applyTransform(juce::AffineTransform::translation(bounds.getCentre()));
    return path;
}

} // namespace bt6::ui
