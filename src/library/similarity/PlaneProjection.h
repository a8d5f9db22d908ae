#pragma once

#include "library/similarity/FittedTables.h"

#include <optional>

namespace bt6::lib {

struct PlaneParams {
    double scale = 1.0; ///< The unit of the references and the depth.
    double depth = 0.0; ///< The offset from its reference at which a sound lies 71 % of the way to the rim.
    std::array<std::optional<PlanePoint>, drumClassCount> references{};
    PlanePoint fallbackReference{};
};

/// Places map coordinates within the disc of radius 100 that their drum type has on the plane, by their offset from
/// the type's reference. Not finite for NaN, and where scale and coordinates are all 0.
PlanePoint projectToPlane(const PlaneParams& params, PlanePoint value, DrumType type) noexcept;

} // namespace bt6::lib
