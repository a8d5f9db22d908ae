#pragma once

#include "ui/library/model/LibraryViewModel.h"

namespace bt6::ui::library {

/// Where a point of the projection lies on the similarity map; the map's middle for one that is not finite or
/// absurdly far out.
MapPoint mapPointFor(double x, double y) noexcept;

} // namespace bt6::ui::library
