#pragma once

#include "core/FixedList.h"
#include "engine/transport/TransportSnapshot.h"

namespace bt6::diag {

/// A stretch of a block over which the delayed transport runs on without a break.
struct TransportSegment {
    int offset = 0; ///< frames into the block
    engine::TransportSnapshot transport;
    bool jumpPending = false; ///< the host has jumped, but its audio has not followed yet
    bool backward = false;    ///< that jump went back
};

/// The first starts at 0, and each ends where the next begins.
using DelayedTransport = core::FixedList<TransportSegment, 4>;

/// Delays the transport as the stem separator delays the audio. Audio thread.
class TransportDelayLine {
public:
    /// Records a block, and gives the transport as it was `delay` frames earlier. Before the history reaches that far
    /// back it counts as stopped.
    DelayedTransport recordAndLookup(const TransportSegment& now, int frames, int delay) noexcept;

private:
    struct Entry {
        TransportSegment state;
        std::int64_t start = 0; ///< frames recorded before it
        int length = 0;
    };

    static constexpr std::int64_t capacity = 2048;

    static bool continues(const Entry& previous, const Entry& next) noexcept;
    static bool loopsAlike(const Entry& previous, const Entry& next) noexcept;
    /// The block recorded as `number`, its loop taken out where the block ran across the loop's end and the block
    /// after it went on from there without wrapping.
    Entry played(std::int64_t number) noexcept;
    /// Where the transport stands `frames` into the block that it starts, wrapped at the loop's end where the block
    /// began inside the loop.
    static std::int64_t positionAfter(const engine::TransportSnapshot& transport, std::int64_t frames) noexcept;
    Entry& entry(std::int64_t number) noexcept { return entries[static_cast<std::size_t>(number % capacity)]; }

    std::array<Entry, capacity> entries{};
    std::int64_t entryCount = 0;
    std::int64_t totalFrames = 0;
};

} // namespace bt6::diag
