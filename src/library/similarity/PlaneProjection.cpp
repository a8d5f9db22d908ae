/*
 * Places a sound on its drum type's disc by pulling its offset from a reference towards the rim,
 * so that even far outliers stay inside.
 */
#include "library/similarity/PlaneProjection.h"

#include <algorithm>
#include <cmath>

namespace bt6::lib {

PlanePoint projectToPlane(const PlaneParams& params, PlanePoint value, DrumType type) noexcept
{
    constexpr std::array<PlanePoint, drumClassCount + 1> centres{
        {{130, 150}, {240, 330}, {420, 240}, {560, 330}, {700, 180}, {500, 260}}};
    constexpr double radius = 100.0;

    // A type without tables gets the sixth centre, row 5.
    const std::size_t row = std::min(static_cast<std::size_t>(type), drumClassCount);
    const PlanePoint centre = centres[row];
    const PlanePoint reference =
        isDrumClass(type) ? params.references[row].value_or(params.fallbackReference) : params.fallbackReference;

    // In units of the largest value, so that nothing overflows.
    const double unit = std::max({params.scale, std::abs(value.x), std::abs(value.y)});
    const double scale = params.scale / unit;
    const double x = value.x / unit - reference.x * scale, y = value.y / unit - reference.y * scale;
    // With scale 1, depth 3 and an offset of (4, 0) this is 5 before normalising, so the point
    // lies 80 right of the centre.
    const double length = std::hypot(std::hypot(x, y), scale * params.depth);
    if (length == 0.0)
        return centre;
    return {centre.x + radius * x / length, centre.y + radius * y / length};
}

} // namespace bt6::lib
