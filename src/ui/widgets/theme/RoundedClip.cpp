/*
 * Paints content inside a rounded rectangle while confining the slow path clip to the corners
 * where it can. `paintInsideRounded` narrows the context's clip to the shape, then hands what is
 * left to `splitRoundedClip`, whose answer selects one plain pass, one pass through the path, or a
 * plain middle followed by the touched corners. The content callback must therefore paint the same
 * thing on each pass.
 */
#include "ui/widgets/theme/RoundedClip.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::paint {
namespace {

template <typename Number>
std::array<juce::Rectangle<Number>, 4> cornerSquares(juce::Rectangle<Number> shape, Number side)
{
    const juce::Rectangle<Number> square(shape.getX(), shape.getY(), side, side);
    const Number right = shape.getRight() - side, bottom = shape.getBottom() - side;
    return {square, square.withX(right), square.withY(bottom), square.withPosition(right, bottom)};
}

} // namespace

RoundedClipSplit splitRoundedClip(juce::Rectangle<int> clip, juce::Rectangle<float> shape, float radius, bool enabled)
{
    RoundedClipSplit split;
    const auto touchesClip = [&](juce::Rectangle<float> corner) { return corner.intersects(clip.toFloat()); };
    if (!enabled || radius <= 0.0f || std::ranges::none_of(cornerSquares(shape, radius), touchesClip))
        return split;

    const auto wholePixels = shape.toNearestInt();
    // Pieces need a shape on whole pixels and a radius of at most half the shorter side. A 20 by
    // 10 shape with radius 6 fails, since 12 is more than 10, and goes through the path as a
    // whole.
    if (wholePixels.toFloat() != shape || 2.0f * radius > std::min(shape.getWidth(), shape.getHeight())) {
        split.kind = RoundedClipSplit::Kind::Rounded;
        return split;
    }

    split.kind = RoundedClipSplit::Kind::Pieces;
    split.clipped = clip.getIntersection(wholePixels);
    // Rounded up so that each square holds its whole curve: a radius of 4.5 gives squares of 5
    // pixels.
    split.corners = cornerSquares(wholePixels, static_cast<int>(std::ceil(radius)));
    for (auto& corner : split.corners) {
        corner = corner.getIntersection(split.clipped);
        split.cornerCount += corner.isEmpty() ? 0 : 1;
    }
    return split;
}

void paintInsideRounded(juce::Graphics& g, juce::Rectangle<float> shape, float radius,
                        const std::function<void()>& paintContent)
{
    const juce::Graphics::ScopedSaveState savedClip(g);
    if (!shape.isEmpty() && !g.reduceClipRegion(shape.getSmallestIntegerContainer()))
        return;

    const auto paintRounded = [&](juce::Rectangle<int> region) {
        juce::Path outline;
        outline.addRoundedRectangle(shape, radius);
        const juce::Graphics::ScopedSaveState savedRegion(g);
        if (g.reduceClipRegion(region) && g.reduceClipRegion(outline))
            paintContent();
    };

    const auto split = splitRoundedClip(g.getClipBounds(), shape, radius, !shape.isEmpty());
    if (split.kind == RoundedClipSplit::Kind::Rounded)
        return paintRounded(g.getClipBounds());

    {
        const juce::Graphics::ScopedSaveState savedMiddle(g);
        // For a plain split the corners are empty, so nothing is excluded and this is the only
        // pass.
        for (const auto& corner : split.corners)
            g.excludeClipRegion(corner);
        if (!g.isClipEmpty())
            paintContent();
    }
    for (const auto& corner : split.corners)
        if (!corner.isEmpty())
            paintRounded(corner);
}

} // namespace bt6::ui::paint
