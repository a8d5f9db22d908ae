/*
 * Keeps recent hit snippets in one vector ordered by insertion, along with a marker slot for each
 * lane and map that names its reference hit. Inserting first turns away what must not be stored,
 * then replaces any entry of the same hit and evicts from the front until the limits are met.
 * References and pinned kit hits are passed over during eviction. The change counter also supplies
 * each entry's sequence number, so both grow together.
 */
#include "map/spectra/HitSpectrumCache.h"

#include <algorithm>
#include <utility>

namespace bt6::map {
namespace {

std::size_t bytesOf(const SpectrumEntry& entry) noexcept
{
    return std::span(entry.values).size_bytes();
}

} // namespace

void HitSpectrumCache::insert(SpectrumEntry entry)
{
    if (!core::isLane(entry.lane) || isReference(entry) || isPartOfAnalysedLane(entry))
        return;
    if (const auto* old = find(entry.lane, entry.map, entry.position)) {
        // An identical entry leaves the counter and the hit's place in the eviction order as they
        // are.
        if (old->infoA == entry.infoA && old->infoB == entry.infoB && old->values == entry.values)
            return;
        // `old` points into `stored` and is invalid after this erase.
        stored.erase(stored.begin() + (old - stored.data()));
    }
    entry.sequence = ++changes;
    stored.push_back(std::move(entry));
    trim();
}

const SpectrumEntry* HitSpectrumCache::find(int lane, MapKind map, std::int64_t position) const noexcept
{
    // The result points into the vector, so it must not be kept across a call that inserts or
    // removes entries.
    const auto found = std::ranges::find_if(stored, [&](const SpectrumEntry& entry) {
        return entry.lane == lane && entry.map == map && entry.position == position;
    });
    return found != stored.end() ? &*found : nullptr;
}

bool HitSpectrumCache::pin(int lane, MapKind map, std::int64_t position, int value, float velocity) noexcept
{
    // This also guards the index in `slotOf`: entries exist only for valid lanes, so finding one
    // proves the lane valid.
    if (!find(lane, map, position))
        return false;
    MarkerSlot& slot = slotOf(lane, map);
    // An equally loud hit does not displace the present one: after 0.8, another 0.8 is refused. An
    // empty slot takes any velocity.
    if (slot.set && !(velocity > slot.velocity))
        return false;
    slot = {true, position, value, velocity};
    return true;
}

bool HitSpectrumCache::unpin(int lane, MapKind map) noexcept
{
    return core::isLane(lane) && std::exchange(slotOf(lane, map), {}).set;
}

MarkerSlot HitSpectrumCache::markerSlot(int lane, MapKind map) const noexcept
{
    return core::isLane(lane) ? markerSlots[lane][static_cast<std::size_t>(map)] : MarkerSlot();
}

std::size_t HitSpectrumCache::removeIf(int lane, MapKind map, Range range)
{
    ++changes;
    return std::erase_if(stored, [&](const SpectrumEntry& entry) {
        return entry.lane == lane && entry.map == map && range.contains(entry.position);
    });
}

void HitSpectrumCache::swapLanes(int a, int b) noexcept
{
    if (!core::isLane(a) || !core::isLane(b) || a == b)
        return;
    for (auto& entry : stored)
        if (entry.map == MapKind::Track && (entry.lane == a || entry.lane == b))
            entry.lane = static_cast<std::uint8_t>(entry.lane == a ? b : a);
    // `pinned` needs no exchange, because it protects kit hits only and these stay in their lanes.
    std::swap(slotOf(a, MapKind::Track), slotOf(b, MapKind::Track));
    ++changes;
}

void HitSpectrumCache::reset()
{
    stored.clear();
    markerSlots = {};
    pinned = {};
    ++changes;
}

bool HitSpectrumCache::isReference(const SpectrumEntry& entry) const noexcept
{
    const auto slot = markerSlot(entry.lane, entry.map);
    return slot.set && slot.position == entry.position;
}

bool HitSpectrumCache::isPartOfAnalysedLane(const SpectrumEntry& entry) const noexcept
{
    // The test looks at what is stored now, so playback entries are accepted again once the lane's
    // last analysed entry has gone.
    return entry.map == MapKind::Track && entry.infoB == SpectrumEntry::fromPlayback &&
           std::ranges::any_of(stored, [&](const SpectrumEntry& kept) {
               return kept.lane == entry.lane && kept.map == MapKind::Track &&
                      kept.infoB == SpectrumEntry::fromAnalysis;
           });
}

bool HitSpectrumCache::isProtected(const SpectrumEntry& entry) const noexcept
{
    const auto& positions = pinned[entry.lane];
    return entry.map == MapKind::Kit && std::ranges::find(positions, entry.position) != positions.end();
}

void HitSpectrumCache::trim()
{
    // Counted afresh each time because `pinned` is public and can change between insertions.
    std::size_t count = 0, bytes = 0;
    for (const auto& entry : stored) {
        if (!isProtected(entry)) {
            ++count;
            bytes += bytesOf(entry);
        }
    }
    // The walk starts at the oldest entry. The limits meet at 32768 floats an entry: 128 of these
    // fill 16 MiB exactly, and with longer ones the byte limit acts first.
    for (auto entry = stored.begin(); entry != stored.end() && (count > maxEntries || bytes > maxBytes);) {
        // References are passed over here although they count towards both limits; protected
        // entries do not count at all.
        if (isReference(*entry) || isProtected(*entry)) {
            ++entry;
            continue;
        }
        --count;
        bytes -= bytesOf(*entry);
        entry = stored.erase(entry);
    }
}

} // namespace bt6::map
