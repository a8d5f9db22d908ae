#pragma once

#include "map/hits/Timeline.h"

#include <cstdint>

namespace bt6::map {

/// Arf6, the key of a measured hit: names a hit together with its capture window, so that a result is not given to a
/// hit that has changed since.
struct Arf6 {
    std::uint8_t lane = 0;
    std::int64_t sourcePosition = 0;
    std::uint32_t captureSerial = 0;
    std::uint32_t tag = 0;
    std::uint64_t ringStamp = 0;
    MapKind map = MapKind::Track;
};

} // namespace bt6::map
