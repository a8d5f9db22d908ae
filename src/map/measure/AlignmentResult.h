#pragma once

#include "map/measure/MeasuredHitKey.h"

#include <cstdint>

namespace bt6::map {

/// Ajr6, an alignment result: the alignment of one hit.
struct Ajr6 {
    Arf6 key;
    int sample = 0;
    std::uint32_t signature = 0;
    int offset = 0;
    float fraction = 0.0f;
};

} // namespace bt6::map
