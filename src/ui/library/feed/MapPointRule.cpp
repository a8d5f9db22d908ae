#include "ui/library/feed/MapPointRule.h"

#include <cmath>

namespace bt6::ui::library {
namespace {

/// Map units of one unit of the projection.
constexpr double projectionScale = 30.01961508830487;
/// Beyond this a coordinate is taken for garbage.
constexpr double largestCoordinate = 3.3230697913918834e35;

bool isUsable(double value)
{
    return std::isfinite(value) && std::abs(value) < largestCoordinate;
}

} // namespace

MapPoint mapPointFor(double x, double y) noexcept
{
    const MapPoint centre;
    const double mapX = x * projectionScale + centre.x, mapY = y * projectionScale + centre.y;
    if (!isUsable(mapX) || !isUsable(mapY))
        return centre;
    return {mapX, mapY};
}

} // namespace bt6::ui::library
