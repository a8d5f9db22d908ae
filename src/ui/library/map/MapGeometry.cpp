/*
 * Converts between map units and pane pixels, and computes zoom factors and the rectangles of the
 * controls laid over the map. The functions keep no state and work from their arguments alone.
 * MapView multiplies its zoom by fittedScale, and fitZoomFor divides by the same scale, so a zoom
 * it returns can be put straight into a view.
 */
#include "ui/library/map/MapGeometry.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::library {
namespace {

constexpr int buttonSide = 34;
constexpr int buttonTop = 12;
constexpr float labelInset = 9.0f;
constexpr float labelHeight = 18.0f;
constexpr float labelGap = 4.0f;
constexpr float legendInset = 8.0f;

} // namespace

double fittedScale(int width, int height) noexcept
{
    // The tighter side decides: a pane of 500 x 520 gives min(1, 0.5) = 0.5. Raising the sides to
    // 1 keeps the scale above zero, which matters because toMap and fitZoomFor divide by it.
    return std::min(std::max(height, 1) / mapSpaceHeight, std::max(width, 1) / mapSpaceWidth);
}

double MapView::scale() const noexcept
{
    return zoom * fittedScale(width, height);
}

juce::Point<double> MapView::toPane(double mapX, double mapY) const noexcept
{
    // With a pane of 1000 x 520 and zoom 2 centred on (500, 260), map point (600, 260) lands at
    // (700, 260). toMap is the exact inverse, and the two have to change together.
    const double s = scale();
    return {(mapX - centreX) * s + width / 2.0, (mapY - centreY) * s + height / 2.0};
}

juce::Point<double> MapView::toMap(double paneX, double paneY) const noexcept
{
    const double s = scale();
    return {(paneX - width / 2.0) / s + centreX, (paneY - height / 2.0) / s + centreY};
}

float dotRadius(bool compact) noexcept
{
    return compact ? 5.0f : 7.0f;
}

double hitRadiusPx(bool compact) noexcept
{
    // Gives 9 px for normal dots; compact ones would get 7 and are raised to 8.
    return std::max(dotRadius(compact) + 2.0, 8.0);
}

double fitZoomFor(const MapRect& rect, int width, int height, bool compact, int topReservePx) noexcept
{
    const double r = dotRadius(compact);
    // The margin of both sides together: 34 px for normal dots, 28 for compact ones.
    const double pad = 2.0 * (std::ceil(std::max(r + 7.5, 2.0 * r + 2.0)) + 1.0);
    const double s0 = fittedScale(width, height);
    std::optional<double> zoom;
    // A side without extent sets no limit, which also avoids a division by zero. For a 200 x 100
    // rectangle in a 1000 x 520 pane with normal dots and no reserve, width allows 966 / 200 =
    // 4.83 and height 4.86, so 4.83 wins. The result may exceed maxWheelZoom.
    if (rect.width > 0.0)
        zoom = std::max(width - pad, 1.0) / (rect.width * s0);
    if (rect.height > 0.0) {
        const double byHeight = std::max(height - pad - topReservePx, 1.0) / (rect.height * s0);
        zoom = zoom ? std::min(*zoom, byHeight) : byHeight;
    }
    if (!zoom || !std::isfinite(*zoom) || *zoom <= 0.0)
        return maxWheelZoom;
    return *zoom;
}

int fitTopReserve(juce::Rectangle<int> buttons, int height) noexcept
{
    return buttons.isEmpty() ? 0 : std::clamp(buttons.getBottom(), 0, std::max(height, 0) / 3);
}

double wheelZoom(double zoom, double deltaY, double lowerLimit) noexcept
{
    // The step is exponential, so equal travel changes the zoom by an equal factor: a deltaY of
    // 2/3 doubles it.
    const double wanted = zoom * std::pow(2.0, 1.5 * deltaY);
    if (wanted < lowerLimit)
        return lowerLimit;
    // A view already closer than 8, as after a fit, keeps its zoom as the ceiling: from 20 a step
    // inwards stays at 20, while from 6 a step to 12 stops at 8.
    return std::min(std::max(zoom, maxWheelZoom), wanted);
}

juce::Rectangle<int> randomizeRect(int width, int height) noexcept
{
    return {width - 110, height - 38, 96, 24};
}

MapButtonLayout layoutMapButtons(int width, MapButtonsPresent present) noexcept
{
    const auto at = [](int x) { return juce::Rectangle<int>(x, buttonTop, buttonSide, buttonSide); };
    MapButtonLayout layout;
    layout.speaker = at(width - 46);
    layout.stop = at(width - 86);
    layout.heatmap = at(width - 126);
    // Speaker, stop and heatmap have fixed places 40 px apart, and the community button goes left
    // of the leftmost one present. With none of them, width - 6 puts it in the speaker's place.
    const int leftEdge = present.heatmap   ? layout.heatmap.getX()
                         : present.stop    ? layout.stop.getX()
                         : present.speaker ? layout.speaker.getX()
                                           : width - 6;
    layout.community = at(leftEdge - 40);
    if (!present.speaker)
        layout.speaker = {};
    if (!present.heatmap)
        layout.heatmap = {};
    if (!present.community)
        layout.community = {};
    return layout;
}

juce::Rectangle<float> recordedLabelBox(juce::Point<float> point, int width, int height, int textWidth,
                                        juce::Rectangle<float> keepClear) noexcept
{
    const float boxWidth = static_cast<float>(textWidth) + 2.0f * labelInset;
    const auto clear = [&](juce::Rectangle<float> box) {
        const float below = keepClear.getBottom() + labelGap;
        if (box.intersects(keepClear) && below + labelHeight <= height - labelInset)
            return box.withY(below);
        return box;
    };
    const bool outside = point.x < 0.0f || point.y < 0.0f || point.x > width || point.y > height;
    if (outside)
        return clear({labelInset, labelInset, boxWidth, labelHeight});

    const float rightLimit = width - labelInset - boxWidth;
    float x = point.x + 16.0f;
    const float left = point.x - 16.0f - boxWidth;
    // Takes the side of the point where the box overruns less, and the right one on a tie. In a
    // pane 400 wide with a box of 100, a point at x = 300 overruns by 25 on the right and by 0 on
    // the left, so the box goes left.
    if (std::max(x - rightLimit, 0.0f) > std::max(labelInset - left, 0.0f))
        x = left;
    const float y = point.y - labelHeight / 2.0f;
    // std::clamp needs its lower bound not to exceed the upper; in a pane too small for the box,
    // the inset wins and the box may overrun the far edge.
    const auto clampTo = [](float v, float upper) {
        return upper < labelInset ? labelInset : std::clamp(v, labelInset, upper);
    };
    return clear({clampTo(x, rightLimit), clampTo(y, height - labelInset - labelHeight), boxWidth, labelHeight});
}

std::optional<juce::Rectangle<float>> legendBox(int width, int height, bool compact, int libraryTextWidth,
                                                int communityTextWidth) noexcept
{
    const float d = 2.0f * dotRadius(compact);
    // Two dots, two texts and the gaps: 70 px plus the texts for normal dots, 62 for compact ones.
    const float boxWidth = d + 9 + 6 + libraryTextWidth + 12 + d + 6 + communityTextWidth + 9;
    const float x = compact ? legendInset : 14.0f;
    const float y = compact ? height - legendInset - labelHeight : height - 34.0f - labelHeight;
    if (x + boxWidth > width - legendInset)
        return std::nullopt;
    return juce::Rectangle<float>(x, y, boxWidth, labelHeight);
}

} // namespace bt6::ui::library
