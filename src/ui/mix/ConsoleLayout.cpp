/*
 * Computes the scale first, then the room that the view offers at that scale, and from this the
 * width and height shared by all strips. Everything but `scrollWidth` is in unscaled desk units.
 */
#include "ui/mix/ConsoleLayout.h"

namespace bt6::ui::mix {
namespace {

/// Leaves room for the shadow.
constexpr int margin = 6;
constexpr int stripGap = 9;

constexpr int narrowestStrip = 150, widestStrip = 320, widestKitStrip = 238;
constexpr int narrowestCompactStrip = 374, widestCompactStrip = 550;

} // namespace

ConsoleLayout::ConsoleLayout(const Request& request)
{
    const auto viewWidth = static_cast<double>(std::max(request.viewWidth, 1));
    const auto viewHeight = static_cast<double>(std::max(request.viewHeight, 1));
    const bool allLanes = request.laneStrips > 1;
    const int columns = request.laneStrips + 1;
    const int spacing = request.laneStrips * stripGap + 2 * margin;

    // A normal console shrinks to fit the height and scrolls sideways; a compact one shrinks to fit both ways.
    double fit = std::min(viewHeight / (request.contentHeight + 2 * margin), 1.0);
    if (request.compact)
        fit = std::min(fit, viewWidth / (columns * narrowestCompactStrip + spacing));
    // With 6 lanes, a content height of 788 and a normal view of 1200 x 600, the fit is 600 / 800
    // = 0.75 and the room 1600. Spacing takes 66, so each of 7 columns gets 219. At a view width
    // of 750 the share of 133 is raised to 150, 1116 units are needed, and the console scrolls
    // over 837 pixels.
    const auto room = static_cast<int>(request.compact ? std::floor(viewWidth / fit) : std::ceil(viewWidth / fit));

    const int share = (room - spacing) / columns;
    const int width = request.compact ? std::clamp(share, narrowestCompactStrip, widestCompactStrip)
                                      : std::clamp(share, narrowestStrip, allLanes ? widestKitStrip : widestStrip);
    // When the width sets the compact scale, height is left over and the strips stretch to fill
    // it.
    const int height = request.compact ? std::max(request.contentHeight, static_cast<int>(viewHeight / fit) - 2 * margin)
                                       : request.contentHeight;
    const int needed = columns * width + spacing;
    const bool centred = request.compact || !allLanes;

    scale = static_cast<float>(fit);
    bounds = {std::max(room, needed), height + 2 * margin};
    scrollWidth = static_cast<int>(!request.compact && room < needed ? std::ceil(needed * fit) : viewWidth);
    // A normal console with several lanes stays at the left margin; otherwise the spare width is
    // split between both sides.
    firstStrip = {margin + (centred ? (bounds.getWidth() - needed) / 2 : 0), margin, width, height};
}

juce::Rectangle<int> ConsoleLayout::strip(int index) const
{
    return firstStrip.translated(index * (firstStrip.getWidth() + stripGap), 0);
}

} // namespace bt6::ui::mix
