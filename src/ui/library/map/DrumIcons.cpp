/*
 * Holds the drum icons as stroked paths in a 24-unit square and fits them into areas of other
 * sizes. A lane is turned into an icon number by drumIconForLane, and drumIconPath turns the
 * number into an outline. drawDrumIcon then scales that outline with the placement from
 * placeDrumIcon and strokes it.
 */
#include "ui/library/map/DrumIcons.h"

#include "core/Lane.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::library {
namespace {

constexpr float designSide = 24.0f;

// Starts a sub-path of its own, so the stroke does not connect it to what was drawn before.
void line(juce::Path& path, float x0, float y0, float x1, float y1)
{
    path.startNewSubPath(x0, y0);
    path.lineTo(x1, y1);
}

juce::Path kick()
{
    juce::Path p;
    p.addEllipse(4, 3, 16, 16);
    p.addEllipse(7, 6, 10, 10);
    line(p, 5, 17, 3, 21);
    line(p, 19, 17, 21, 21);
    return p;
}

juce::Path snare()
{
    juce::Path p;
    drumShell(p, 7, 17);
    line(p, 7, 12, 7, 16);
    line(p, 17, 12, 17, 16);
    line(p, 5, 3, 16, 6);
    line(p, 19, 3, 9, 6);
    return p;
}

juce::Path tom()
{
    juce::Path p;
    drumShell(p, 3, 21);
    line(p, 7, 8, 7, 14);
    line(p, 17, 8, 17, 14);
    return p;
}

juce::Path hiHat()
{
    juce::Path p;
    line(p, 12, 3, 12, 7);
    p.addEllipse(3, 7, 18, 3);
    p.addEllipse(3, 11, 18, 3);
    line(p, 12, 14, 12, 21);
    line(p, 8, 21, 16, 21);
    return p;
}

juce::Path cymbal()
{
    juce::Path p;
    p.startNewSubPath(3, 10);
    p.quadraticTo(7, 10, 10, 7);
    p.quadraticTo(12, 4, 14, 7);
    p.quadraticTo(17, 10, 21, 10);
    p.quadraticTo(12, 14, 3, 10);
    // The stand starts where the lower curve passes the middle: 0.25 * 10 + 0.5 * 14 + 0.25 * 10 =
    // 12.
    line(p, 12, 12, 12, 20);
    line(p, 12, 17, 7, 21);
    line(p, 12, 17, 17, 21);
    return p;
}

juce::Path generic()
{
    juce::Path p;
    p.addEllipse(4, 4, 16, 5);
    line(p, 4, 6.5f, 7, 19);
    line(p, 20, 6.5f, 17, 19);
    p.startNewSubPath(7, 19);
    p.quadraticTo(12, 22, 17, 19);
    return p;
}

} // namespace

DrumIcon drumIconForLane(int lane, bool unclassified) noexcept
{
    // The lane check has to come before the switch, whose default would give an invalid lane the
    // cymbal.
    if (unclassified || !core::isLane(lane))
        return DrumIcon::Generic;
    switch (lane) {
    case core::Lane::Kick: return DrumIcon::Kick;
    case core::Lane::Snare: return DrumIcon::Snare;
    case core::Lane::Hat: return DrumIcon::HiHat;
    case core::Lane::Toms: return DrumIcon::Tom;
    default: return DrumIcon::Cymbal;
    }
}

void drumShell(juce::Path& path, float top, float bottom)
{
    path.addEllipse(3, top, 18, 4);
    line(path, 3, top + 2, 3, bottom - 2);
    line(path, 21, top + 2, 21, bottom - 2);
    path.startNewSubPath(3, bottom - 2);
    // The control point lies 2 units below `bottom` and the ends 2 above it, so the curve's lowest
    // point is `bottom` itself.
    path.quadraticTo(12, bottom + 2, 21, bottom - 2);
}

juce::Path drumIconPath(int icon)
{
    // The numbers are the values of DrumIcon, which callers cast to int; both have to change
    // together.
    switch (icon) {
    case 0: return kick();
    case 1: return snare();
    case 2: return tom();
    case 3: return hiHat();
    case 4: return cymbal();
    case 5: return generic();
    default: return {};
    }
}

juce::AffineTransform DrumIconPlacement::transform() const
{
    // Scaling comes first, so the origin stays in target units. For a side of 48 the design point
    // (12, 12) goes to (24, 24) plus the origin.
    return juce::AffineTransform::scale(side / designSide).translated(origin);
}

DrumIconPlacement placeDrumIcon(juce::Rectangle<float> area) noexcept
{
    const float side = std::min(area.getWidth(), area.getHeight());
    // Written as a negation so that a NaN side is refused too.
    if (!(side > 0.0f))
        return {};
    // The shorter side decides: an area of 30 by 18 gives a side of 18, shifted 6 to the right,
    // and a stroke of 18 / 15 = 1.2. Sides below 15 keep a stroke of 1.
    return {side,
            {area.getX() + (area.getWidth() - side) / 2.0f, area.getY() + (area.getHeight() - side) / 2.0f},
            std::max(side / 15.0f, 1.0f)};
}

void drawDrumIcon(juce::Graphics& g, juce::Rectangle<float> area, int icon, juce::Colour colour)
{
    const auto placement = placeDrumIcon(area);
    if (placement.side <= 0.0f)
        return;
    auto path = drumIconPath(icon);
    if (path.isEmpty())
        return;
    // The path is scaled before it is stroked; scaling the graphics context instead would scale
    // the thickness too.
    path.applyTransform(placement.transform());
    g.setColour(colour);
    g.strokePath(path, roundStroke(placement.thickness));
}

} // namespace bt6::ui::library
