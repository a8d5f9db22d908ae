#pragma once

#include "map/measure/MeasuredHitKey.h"
#include "map/pass/DetectionPass.h"

#include <memory>
#include <optional>

namespace bt6::map {

/// A lane's detector and the hit that it measured last.
struct LaneMeasurer {
    std::shared_ptr<detect::Al6> detector;
    std::optional<Arf6> lastHit;
};

} // namespace bt6::map
