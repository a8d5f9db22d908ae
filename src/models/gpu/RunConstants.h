#pragma once

#include "models/gpu/Geometry.h"

#include <array>
#include <cstdint>

namespace bt6::gpu {

/// The past frames that each layer keeps for the time attention: a ring of C - 1 slots per band.
struct RingState {
    int fill = 0;            ///< Slots in use.
    std::uint32_t start = 0; ///< Slot of the oldest frame.
};

/// The twenty constants that the layer kernels share in one run, and the ring as the run leaves it.
struct RunConstants {
    static constexpr int count = 20;
    static constexpr int firstSlot = 12; ///< Where the ring slots of the new frames begin.

    std::array<std::uint32_t, count> values{};
    RingState after;
};

/// Constants for `frames` new frames (1 to the geometry's most) on top of the ring `before`. A new frame fills the
/// next free slot; once the ring is full it takes the oldest one's.
RunConstants planRun(const Geometry& geometry, int frames, RingState before) noexcept;

} // namespace bt6::gpu
