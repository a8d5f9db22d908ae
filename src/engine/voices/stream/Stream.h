#pragma once

#include "core/CommittedBlock.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace bt6::engine {

/// One use of a stream. The generation tells it from earlier and later uses of the same index.
struct StreamHandle {
    int index = -1;
    std::uint32_t generation = 0;

    explicit operator bool() const noexcept { return index >= 0; }
    bool operator==(const StreamHandle&) const = default;
};

/// The ring through which the frames that follow a sample's head reach one voice. Frames are counted from the
/// head's end. The streamer writes and the voice reads.
struct Stream {
    /// Straight from the system's pages, which go back to it with the ring, since tables are built afresh at every
    /// preparation and shrink with the lanes in use.
    std::array<core::CommittedBlock, 2> rings;
    /// A power of two.
    std::uint64_t capacity = 0;
    std::atomic<std::uint32_t> generation = 0;
    /// Raised only once the frames are in place.
    alignas(64) std::atomic<std::uint64_t> written = 0;
    /// The voice needs nothing before this frame any more.
    alignas(64) std::atomic<std::uint64_t> consumed = 0;

    std::uint64_t mask() const noexcept { return capacity - 1; }

    /// Negative while a voice that started deep in its sample is ahead of the streamer.
    std::int64_t fillLevel() const noexcept
    {
        return static_cast<std::int64_t>(written.load(std::memory_order_relaxed) -
                                         consumed.load(std::memory_order_acquire));
    }

    bool isBelowHalf() const noexcept { return fillLevel() < static_cast<std::int64_t>(capacity / 2); }
};

} // namespace bt6::engine
