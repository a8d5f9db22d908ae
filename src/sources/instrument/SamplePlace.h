#pragma once

#include <cstdint>

namespace bt6 {

/// Where a sample stands in its set. Both count from 1; 0 means none.
struct SamplePlace {
    std::int32_t band = 0;
    std::uint8_t articulation = 0;

    bool operator==(const SamplePlace&) const = default;
};

} // namespace bt6
