/*
 * Keeps chunks in a list ordered by use, with a map from key to list position. List iterators
 * survive splicing and the removal of other entries, so the map stays valid while the order
 * changes. `usedBytes` is the sum over the entries and never exceeds the budget once a public call
 * returns.
 */
#include "engine/voices/stream/ChunkCache.h"

#include <algorithm>

namespace bt6::engine {

ChunkCache::Chunk ChunkCache::use(const ChunkKey& key)
{
    const auto found = index.find(key);
    if (found == index.end())
        return nullptr;
    entries.splice(entries.end(), entries, found->second);
    return found->second->chunk;
}

void ChunkCache::insert(const ChunkKey& key, Chunk chunk, Recency recency)
{
    const std::uint64_t bytes = chunk->empty() ? 0 : chunk->size() * chunk->front().size() * sizeof(float);
    if (bytes == 0 || bytes > budgetInBytes || contains(key))
        return;
    // With a budget of 100000, a chunk of 65536 bytes first brings the rest down to 34464.
    evictDownTo(budgetInBytes - bytes);
    // A chunk placed at the front is the next to be evicted.
    const auto place = recency == Recency::Least ? entries.begin() : entries.end();
    index.emplace(key, entries.insert(place, {key, std::move(chunk), bytes}));
    usedBytes += bytes;
}

void ChunkCache::restrict(std::span<const std::uint64_t> sourceIds, std::uint64_t budgetBytes)
{
    for (auto entry = entries.begin(); entry != entries.end();)
        entry = std::ranges::binary_search(sourceIds, entry->key.sourceId) ? std::next(entry) : evict(entry);
    budgetInBytes = budgetBytes;
    evictDownTo(budgetBytes);
}

ChunkCache::Entries::iterator ChunkCache::evict(Entries::iterator entry)
{
    usedBytes -= entry->bytes;
    // The key lives in the entry, so the map goes first.
    index.erase(entry->key);
    return entries.erase(entry);
}

void ChunkCache::evictDownTo(std::uint64_t bytes)
{
    while (usedBytes > bytes)
        evict(entries.begin());
}

} // namespace bt6::engine
