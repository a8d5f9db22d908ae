#pragma once

#include "engine/voices/stream/ChunkCache.h"
#include "engine/voices/stream/Stream.h"

namespace bt6::engine {

/// A voice's wish for the tail of a sample, which is numbered from 0.
struct StreamRequest {
    const stream::SampleSource* source = nullptr;
    std::uint32_t sample = 0;
    StreamHandle handle;
};

/// Keeps one stream filled with one sample's tail. The source may be gone once the handle is stale.
class FillJob {
public:
    FillJob(const StreamRequest& request, std::uint32_t readBlock, StreamerCounters& streamerCounters) noexcept;

    /// Tops the ring up, fetching one chunk at most. True when another step could add more at once.
    bool step(Stream& stream, ChunkCache& cache);

    /// Only once the last frame is in the ring.
    bool isDone() const noexcept { return fetchedLast && pending == nullptr; }
    StreamHandle handle() const noexcept { return streamHandle; }

private:
    ChunkCache::Chunk fetch(ChunkCache& cache);
    void copyOut(Stream& stream) noexcept;

    StreamHandle streamHandle;
    StreamerCounters* counters;
    TailLayout layout;
    TailConverter converter;
    /// A tail at the engine's own rate is as cheap to read again as to keep.
    bool worthCaching;
    ChunkKey nextKey;

    ChunkCache::Chunk pending;
    std::size_t pendingCopied = 0;
    bool fetchedLast;
};

} // namespace bt6::engine
