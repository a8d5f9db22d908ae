#pragma once

#include "core/threads/SpscRing.h"
#include "engine/voices/stream/Stream.h"

#include <mutex>
#include <vector>

namespace bt6::engine {

/// Owns the streams and lends them to the audio thread. Their rings are allocated and freed on other threads, and a
/// stream passes between the two sides through a ring of indices, so that it only ever belongs to one of them.
class StreamTable {
public:
    static constexpr std::size_t maxStreams = 2048;

    /// Starts over with streams that have no rings. No other thread may be using the streams.
    void setUp(std::uint32_t streamCount, std::uint32_t framesPerRing);

    /// Not the audio thread. Makes the first `count` streams usable.
    void provide(std::uint32_t count);
    /// Not the audio thread. Frees the rings of the streams that came back and are no longer wanted.
    void reclaim();

    /// Audio thread. An empty stream, or no handle.
    StreamHandle acquire() noexcept;
    /// Audio thread. Makes the handle stale, which tells the streamer to leave the stream alone.
    void invalidate(StreamHandle handle) noexcept;
    /// Audio thread. Takes back an invalidated stream that nobody is writing into.
    void release(std::uint32_t index) noexcept;

    /// Any thread. Null for a stale handle.
    Stream* find(StreamHandle handle) noexcept;

private:
    using IndexRing = core::SpscRing<std::uint32_t, maxStreams>;

    std::vector<Stream> streams;
    std::uint32_t ringFrames = 0;
    std::atomic<std::uint32_t> usableCount = 0;
    IndexRing readyRing;
    IndexRing retiredRing;
    std::mutex providerMutex;

    std::vector<std::uint32_t> freeList;
    /// Goes on across `setUp`, so that a handle from before stays stale.
    std::uint32_t lastGeneration = 0;
};

} // namespace bt6::engine
