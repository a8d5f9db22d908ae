/*
 * Keeps recently used clips by key in a list ordered from least to most recently used, evicting
 * from the front.
 */
#include "sources/preview/ClipCache.h"

#include <algorithm>

namespace bt6::sources {

SharedClip ClipCache::find(const std::string& key)
{
    const auto found = std::ranges::find(entries, key, &Entry::key);
    if (found == entries.end())
        return nullptr;
    // Splicing leaves `found` valid.
    entries.splice(entries.end(), entries, found);
    return found->clip;
}

void ClipCache::store(const std::string& key, SharedClip clip)
{
    constexpr std::size_t mostClips = 16, mostBytes = 64 << 20;
    entries.remove_if([&](const Entry& entry) { return entry.key == key; });
    entries.push_back({key, std::move(clip)});
    // The newest clip stays even if it exceeds the byte limit alone.
    while (entries.size() > 1 && (entries.size() > mostClips || bytes() > mostBytes))
        entries.pop_front();
}

std::size_t ClipCache::bytes() const
{
    std::size_t total = 0;
    for (const Entry& entry : entries)
        total += entry.clip->samples.size() * sizeof(float);
    return total;
}

} // namespace bt6::sources
