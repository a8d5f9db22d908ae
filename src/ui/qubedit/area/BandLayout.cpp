/*
 * Maps velocities 0 to 127 linearly onto content pixels and back, and works out zoom, scroll,
 * height and room names. Column edges and boundary handles go through the same scaling and
 * rounding, so a handle sits exactly on the edge between two columns. No state is kept between
 * calls.
 */
#include "ui/qubedit/area/BandLayout.h"

#include "core/Utf8.h"
#include "ui/qubedit/bands/ColumnLayout.h"
#include "ui/qubedit/logic/NameRules.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::qubedit {

namespace {

constexpr double topVelocity = 127.0;
constexpr int contentFootPx = 18;
constexpr double zoomStep = 0.25;

std::string upperCase(const std::string& text)
{
    return core::utf8(text).toUpperCase().toStdString();
}

} // namespace

std::vector<std::pair<int, int>> columnSpans(std::span<const std::int32_t> boundaries, int contentWidth)
{
    std::vector<std::pair<int, int>> spans;
    int left = 0;
    // Each column starts where the previous one ended, so rounding leaves no gap. One boundary at
    // 64 in 1270 px gives (0, 640) and (640, 1270); the boundaries must ascend.
    for (std::size_t band = 0; band <= boundaries.size(); ++band) {
        const double upper = band < boundaries.size() ? boundaries[band] : topVelocity;
        const int right = static_cast<int>(std::lround(upper / topVelocity * contentWidth));
        spans.emplace_back(left, right);
        left = right;
    }
    return spans;
}

int boundaryX(std::int32_t velocity, int contentWidth)
{
    return static_cast<int>(std::lround(velocity / topVelocity * contentWidth));
}

std::int32_t velocityAt(float x, int contentWidth)
{
    // The width is raised to 1 to avoid dividing by zero, and a pointer outside the content gives
    // 0 or 127.
    const double share = std::clamp(static_cast<double>(x) / std::max(contentWidth, 1), 0.0, 1.0);
    return static_cast<std::int32_t>(std::lround(share * topVelocity));
}

std::int32_t clampBoundary(std::span<const std::int32_t> boundaries, std::size_t index, std::int32_t velocity)
{
    const int low = index == 0 ? boundaryMinGap : boundaries[index - 1] + boundaryMinGap;
    const int high = index + 1 >= boundaries.size() ? static_cast<int>(topVelocity) - boundaryMinGap
                                                    : boundaries[index + 1] - boundaryMinGap;
    // The lower limit wins when neighbours stand too close: between 40 and 50, low is 46 and high
    // 44, so the result is 46. std::clamp would be undefined there.
    return std::max(low, std::min(velocity, high));
}

double quantiseZoom(double factor)
{
    return std::clamp(std::round(factor / zoomStep) * zoomStep, minZoom, maxZoom);
}

int scrollForZoom(double oldZoom, double newZoom, int scroll, double anchorX)
{
    // Zooming from 1 to 2 at scroll 0 with the anchor at 100 gives scroll 100. The far end is not
    // limited here.
    const double contentPoint = (scroll + anchorX) / oldZoom;
    return std::max(0, static_cast<int>(std::lround(contentPoint * newZoom - anchorX)));
}

int contentHeight(int viewportHeight, std::span<const int> rows)
{
    int height = viewportHeight;
    for (const int count : rows)
        height = std::max(height, count * chipPitchPx + contentFootPx);
    return height;
}

std::string roomChannelLabel(const std::string& name)
{
    if (logic::toLowerAscii(name.substr(0, 4)) == "room")
        return "Room channel" + name.substr(4);
    return name;
}

std::string roomTabLabel(const std::string& name)
{
    return upperCase(roomChannelLabel(name));
}

} // namespace bt6::ui::qubedit
