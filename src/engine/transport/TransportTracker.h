#pragma once

#include "engine/transport/TransportSnapshot.h"

#include <array>
#include <cstdint>

namespace bt6::engine {

enum class TransportKind : std::uint8_t { Continuous, JumpForward, JumpBackward, Stopped };

/// A run of a block's frames that is continuous on the host's timeline.
struct TransportSegment {
    std::int64_t position = 0;
    int length = 0;
    int offset = 0; ///< in the block

    bool operator==(const TransportSegment&) const = default;
};

/// How a block follows the one before. It has two segments when it crosses the end of the loop, none when stopped.
struct TransportStep {
    TransportKind kind = TransportKind::Continuous;
    int count = 0;
    std::array<TransportSegment, 2> segments{};
};

/// Tells continuous playback from jumps and loop wraps.
struct TransportTracker {
    bool hasPosition = false;
    std::int64_t expected = 0; ///< where the next block should start

    TransportStep advance(const TransportSnapshot& transport, int frames) noexcept;
};

} // namespace bt6::engine
