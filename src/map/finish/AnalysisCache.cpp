/*
 * Holds results under one mutex, each entry belonging to a registered owner. An owner notes its
 * generation when work starts and hands it back with the result; invalidating raises the
 * generation, so that late results no longer match.
 */
#include "map/finish/AnalysisCache.h"

#include <numeric>

namespace bt6::map {

std::shared_ptr<Fkp6> Fkp6::shared()
{
    static const auto cache = std::make_shared<Fkp6>();
    return cache;
}

std::uint64_t Fkp6::registerOwner()
{
    const std::scoped_lock lock(mutex);
    // Ids start at 1, so 0 never names a registered owner.
    generations[++lastOwnerId] = 0;
    return lastOwnerId;
}

void Fkp6::removeOwner(std::uint64_t owner)
{
    const std::scoped_lock lock(mutex);
    generations.erase(owner);
    eraseEntriesOf(owner);
}

void Fkp6::invalidateOwner(std::uint64_t owner)
{
    const std::scoped_lock lock(mutex);
    ++generations[owner];
    eraseEntriesOf(owner);
}

std::uint64_t Fkp6::generationOf(std::uint64_t owner) const
{
    const std::scoped_lock lock(mutex);
    const auto found = generations.find(owner);
    // An unknown owner reads as 0, like a new one, but insert still refuses it because it looks
    // for the entry itself.
    return found != generations.end() ? found->second : 0;
}

std::size_t Fkp6::bytesOf(std::uint64_t owner) const
{
    const std::scoped_lock lock(mutex);
    return std::accumulate(
        entries.begin(), entries.end(), std::size_t{0},
        [owner](std::size_t sum, const Entry& entry) { return sum + (entry.key.owner == owner ? entry.bytes : 0); });
}

Fkp6::Result Fkp6::lookup(const Key& key)
{
    const std::scoped_lock lock(mutex);
    const auto found = std::ranges::find(entries, key, &Entry::key);
    if (found == entries.end())
        return nullptr;
    found->lastUse = ++useClock;
    return found->result;
}

void Fkp6::insert(const Key& key, std::uint64_t ownerGeneration, Result result)
{
    const auto bytes = std::span(result->hits).size_bytes() + std::span(result->windows).size_bytes();
    const std::scoped_lock lock(mutex);
    // A result larger than the whole budget is refused here, as the loop below would push out
    // everything else and then the result too.
    const auto owner = generations.find(key.owner);
    if (key.fingerprint == 0 || bytes > budget || owner == generations.end() || owner->second != ownerGeneration)
        return;

    entries.push_back({key, std::move(result), bytes, ++useClock});
    // The new entry has the highest lastUse, so it is the last that could go.
    while (totalBytes() > budget)
        entries.erase(std::ranges::min_element(entries, {}, &Entry::lastUse));
}

void Fkp6::eraseEntriesOf(std::uint64_t owner)
{
    std::erase_if(entries, [owner](const Entry& entry) { return entry.key.owner == owner; });
}

std::size_t Fkp6::totalBytes() const noexcept
{
    return std::transform_reduce(entries.begin(), entries.end(), std::size_t{0}, std::plus(),
                                 [](const Entry& entry) { return entry.bytes; });
}

} // namespace bt6::map
