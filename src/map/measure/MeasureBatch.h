#pragma once

#include "map/measure/AlignmentResult.h"
#include "map/measure/PolarityResult.h"

#include <vector>

namespace bt6::map {

/// The results that a measure job hands over in one go.
struct MeasureBatch {
    std::vector<Ajr6> results;
    std::vector<Apr6> votes;
};

} // namespace bt6::map
