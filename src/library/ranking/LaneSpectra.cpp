/*
 * Turns the spectra kept by the store into a hash and a shared list of hits for a lane and map
 * kind. Each call chooses the hits afresh but copies their samples only when the hash differs from
 * the last one, so repeated calls without a change hand out the same list.
 */
#include "library/ranking/LaneSpectra.h"

#include "core/bytes/Crypto.h"

namespace bt6::lib {

namespace {

constexpr std::size_t mostHits = 8;

/// An entry's sequence changes whenever its audio does.
std::uint64_t hashOf(std::span<const map::SpectrumEntry* const> entries)
{
    fmt::Bytes identity;
    for (const map::SpectrumEntry* entry : entries) {
        fmt::putI64LE(identity, entry->position);
        fmt::putU64LE(identity, entry->sequence);
    }
    // The lowest bit is forced on because 0 is reserved for a summary without hits.
    return fmt::readU64(fmt::blake2b128(identity).data()) | 1;
}

} // namespace

LaneSpectra::Summary LaneSpectra::summary(int lane, map::MapKind kind)
{
    const auto chosen = chooseHits(lane, kind);
    if (chosen.empty())
        return {};

    Summary& last = known[lane][static_cast<std::size_t>(kind)];
    if (const std::uint64_t hash = hashOf(chosen); hash != last.hash) {
        // Builds a new list instead of editing the old one, which a ranking on another thread may
        // still be reading.
        auto hits = std::make_shared<std::vector<Pa6>>();
        for (const map::SpectrumEntry* entry : chosen)
            hits->push_back({entry->values, entry->infoA});
        last = {hash, std::move(hits)};
    }
    return last;
}

std::vector<const map::SpectrumEntry*> LaneSpectra::chooseHits(int lane, map::MapKind kind) const
{
    const map::HitSpectrumCache& cache = store.spectrumCache;
    const map::MarkerSlot reference = cache.markerSlot(lane, kind);

    // Equal velocities stay in the order of the cache, so ties do not reshuffle the list. The
    // order matters because it enters the hash.
    std::multimap<float, const map::SpectrumEntry*, std::greater<>> loudestFirst;
    for (const map::SpectrumEntry& entry : cache.entries()) {
        if (entry.lane != lane || entry.map != kind)
            continue;
        // In a kit, only the reference is known to have been heard alone.
        const map::Hit* hit = kind == map::MapKind::Track ? store.trackMap.findHitAt(lane, entry.position) : nullptr;
        // The largest float puts the reference ahead of every velocity, so the limit of eight
        // can't push it out. It is taken even if the track map no longer has a hit there.
        if (reference.set && reference.position == entry.position)
            loudestFirst.emplace(std::numeric_limits<float>::max(), &entry);
        else if (hit != nullptr && !hit->has(map::Hit::Suppressed))
            loudestFirst.emplace(hit->velocity, &entry);
    }

    std::vector<const map::SpectrumEntry*> chosen;
    for (auto next = loudestFirst.begin(); next != loudestFirst.end() && chosen.size() < mostHits; ++next)
        chosen.push_back(next->second);
    return chosen;
}

} // namespace bt6::lib
