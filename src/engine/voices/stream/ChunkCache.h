#pragma once

#include "engine/voices/stream/TailConverter.h"

#include <list>
#include <map>
#include <memory>

namespace bt6::engine {

struct ChunkKey {
    std::uint64_t sourceId = 0;
    std::uint32_t sample = 0;
    std::uint32_t chunk = 0;

    auto operator<=>(const ChunkKey&) const = default;
};

/// Converted chunks within a budget of bytes; the least recently used go first. One thread at a time.
class ChunkCache {
public:
    using Chunk = std::shared_ptr<const TailChunk>;

    enum class Recency { Least, Most };

    /// Null when it is not cached; otherwise it becomes the most recently used.
    Chunk use(const ChunkKey& key);
    bool contains(const ChunkKey& key) const { return index.contains(key); }

    /// Evicts as far as needed. A chunk that is empty, larger than the budget or cached already is refused.
    void insert(const ChunkKey& key, Chunk chunk, Recency recency);

    /// Evicts the chunks of all other sources, then down to the new budget. The ids are sorted.
    void restrict(std::span<const std::uint64_t> sourceIds, std::uint64_t budgetBytes);

    std::uint64_t budget() const noexcept { return budgetInBytes; }
    std::uint64_t freeBytes() const noexcept { return budgetInBytes - usedBytes; }

private:
    struct Entry {
        ChunkKey key;
        Chunk chunk;
        std::uint64_t bytes;
    };
    using Entries = std::list<Entry>;

    Entries::iterator evict(Entries::iterator entry);
    void evictDownTo(std::uint64_t bytes);

    /// The least recently used first.
    Entries entries;
    std::map<ChunkKey, Entries::iterator> index;
    std::uint64_t budgetInBytes = 0;
    std::uint64_t usedBytes = 0;
};

} // namespace bt6::engine
