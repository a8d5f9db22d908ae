#pragma once

#include "map/measure/MeasuredHitKey.h"
#include "map/pass/DetectionPass.h"

#include <memory>
#include <vector>

namespace bt6::map {

/// Aw6, a measure item: one hit to measure.
struct Aw6 {
    MeasureRequest request;
    Arf6 key;
    std::shared_ptr<const std::vector<float>> window;
};

} // namespace bt6::map
