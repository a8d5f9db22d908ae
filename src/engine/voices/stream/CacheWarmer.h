#pragma once

#include "engine/voices/stream/ChunkCache.h"

namespace bt6::engine {

/// Fills the cache ahead of need, breadth first: the first chunk of every sample, then every second chunk, and so on,
/// until the budget is spent. It never evicts. One thread at a time.
class CacheWarmer {
public:
    /// Starts over with those of the sources that need converting.
    void restart(std::span<const stream::SampleSource* const> candidates);

    bool hasWork() const noexcept { return !sources.empty(); }

    /// Converts one missing chunk at most.
    void step(ChunkCache& cache, std::uint32_t readBlock, StreamerCounters& counters);

private:
    void advance() noexcept;

    std::vector<const stream::SampleSource*> sources;
    std::uint32_t chunk = 0;
    std::size_t sourceIndex = 0;
    std::uint32_t sample = 0;
    bool someSampleHasChunk = false;
};

} // namespace bt6::engine
