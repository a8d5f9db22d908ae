/*
 * Compares hits by merit, rating first and velocity second, to give each lane a reference and to
 * keep its likely successors in the cache. pickReferenceHit pins the best hit with a cached
 * spectrum when it beats the current reference, whose merit is worked out anew each time. The
 * cache's marker slots hold the outcome, and export and import carry it through saved state. A kit
 * hit can have both an analysed and a live position, so bestKitHit and kitHitOf translate between
 * the two.
 */
#include "map/spectra/ReferencePins.h"

#include "map/hits/TomPitchPoints.h"

#include <bit>

namespace bt6::map {
namespace {

constexpr std::uint16_t traceMarker = 0x0350;

// A kit hit's rating is the sum of those that apply.
constexpr int notTheKicksRing = 1;
// Being worth more than the other term, this puts a ring heard alone (2) before a tom that is not
// (1). The sums 0 to 3 also index byRating in choosePinnedSpectra.
constexpr int heardAlone = 2;

/// Of each rating, so many are kept from eviction.
constexpr std::size_t pinnedPerRating = 2;

} // namespace

// The hits must be sorted by position. Both ends of the window are exclusive: with position 1000
// and window 100, a hit at 901 counts and one at 900 does not. A single hit within the tolerance
// is taken for the one being asked about; two at the same position are not isolated.
bool isIsolated(std::span<const Hit> hits, std::int64_t position, std::int64_t window, std::int64_t tolerance) noexcept
{
    const std::span near(std::ranges::upper_bound(hits, position - window, {}, &Hit::position),
                         std::ranges::lower_bound(hits, position + window, {}, &Hit::position));
    return near.empty() || (near.size() == 1 && std::abs(near.front().position - position) <= tolerance);
}

// Only the toms lane can lose the point for the ring; elsewhere, or where no hit lies exactly at
// the position, it is granted. The tolerance, 1920 frames at 48 kHz, lets a position that is
// slightly off its hit still pass as alone.
int ReferencePins::rateKitHit(int lane, std::int64_t position) const noexcept
{
    constexpr double toleranceSeconds = 0.04;

    const auto& map = store.kitMap;
    const Hit* hit = map.findHitAt(lane, position);
    const bool isRing =
        lane == core::lanes::Toms && hit != nullptr && isAtReferencePitch(hit->openness, store.referencePitch);
    const bool isolated = isIsolated(map.hitsIn(lane), position, isolationFrames(map.rate),
                                     static_cast<std::int64_t>(map.rate * toleranceSeconds));
    return (isRing ? 0 : notTheKicksRing) + (isolated ? heardAlone : 0);
}

// Empty when nothing is pinned, which compares below every merit. The kit rating comes from the
// map as it is now, so a changed pitch or a new neighbour can demote a reference, while the
// velocity is the one stored with the pin. Track references rate 0, as in bestTrackHit, so there
// velocity alone decides.
std::optional<ReferencePins::Merit> ReferencePins::meritOfReference(int lane, MapKind kind) const
{
    const auto slot = store.spectrumCache.markerSlot(lane, kind);
    if (!slot.set)
        return std::nullopt;
    return Merit{kind == MapKind::Kit ? rateKitHit(lane, slot.position) : 0, slot.velocity};
}

std::optional<ReferencePins::Choice> ReferencePins::bestTrackHit(int lane) const
{
    std::vector<Hit> hits;
    // Flam positions, which must be sorted for the search, are dropped before isolation is judged,
    // so that they neither become references nor spoil a neighbour's isolation.
    std::ranges::copy_if(store.trackMap.hitsIn(lane), std::back_inserter(hits), [&](const Hit& hit) {
        return !std::ranges::binary_search(store.lastFlamPositions[lane], hit.position);
    });

    std::optional<Choice> best;
    for (const Hit& hit : hits) {
        const Merit merit{0, hit.velocity};
        // The comparison is strict, so the earliest of equally loud hits wins.
        if ((!best || merit > best->merit) && isIsolated(hits, hit.position, isolationFrames(store.trackMap.rate), 0))
            if (const auto* entry = store.spectrumCache.find(lane, MapKind::Track, hit.position))
                best = {hit.position, merit, entry};
    }
    return best;
}

std::optional<ReferencePins::Choice> ReferencePins::bestKitHit(int lane) const
{
    const auto& livePositions = store.kit.lanes[lane].analysedToLive;
    std::optional<Choice> best;
    for (const Hit& hit : store.kitMap.hitsIn(lane)) {
        const auto* entry = store.spectrumCache.find(lane, MapKind::Kit, hit.position);
        // A hit without a spectrum at its analysed position may have one at the live position it
        // was paired with. The choice keeps the analysed position, so entry->position can differ
        // from it.
        if (const auto live = livePositions.find(hit.position); entry == nullptr && live != livePositions.end())
            entry = store.spectrumCache.find(lane, MapKind::Kit, live->second);
        if (entry == nullptr || hit.has(Hit::Suppressed))
            continue;
        if (const Merit merit{rateKitHit(lane, hit.position), hit.velocity}; !best || merit > best->merit)
            best = {hit.position, merit, entry};
    }
    return best;
}

bool ReferencePins::pickReferenceHit(int lane, MapKind kind, int tag)
{
    if (!core::isLane(lane))
        return false;
    const auto best = kind == MapKind::Kit ? bestKitHit(lane) : bestTrackHit(lane);
    // With no reference pinned this comparison is false, so any candidate goes on to be pinned.
    if (!best || best->merit <= meritOfReference(lane, kind))
        return false;

    auto& cache = store.spectrumCache;
    // The entry points into the cache, so it is copied before the cache is changed. The copy takes
    // the hit's position, where export looks for the spectrum: one found at live position 1010 for
    // a hit at 1000 is stored again at 1000.
    SpectrumEntry entry = *best->entry;
    entry.position = best->position;
    cache.insert(std::move(entry));
    cache.unpin(lane, kind);
    return cache.pin(lane, kind, best->position, tag, best->merit.velocity);
}

void ReferencePins::choosePinnedSpectra()
{
    for (int lane = 0; lane < core::laneCount; ++lane)
        choosePinnedSpectra(lane);
}

void ReferencePins::choosePinnedSpectra(int lane)
{
    auto& cache = store.spectrumCache;
    const auto toBeat = meritOfReference(lane, MapKind::Kit);

    std::array<std::vector<Choice>, heardAlone + notTheKicksRing + 1> byRating;
    for (const SpectrumEntry& entry : cache.entries()) {
        const bool isCandidate =
            entry.lane == lane && entry.map == MapKind::Kit && entry.infoB == SpectrumEntry::fromPlayback;
        const Hit* hit = isCandidate ? kitHitOf(entry) : nullptr;
        if (hit == nullptr || hit->has(Hit::Suppressed))
            continue;
        // The entry's own position is kept, not the hit's, since it is the cache entry that must
        // survive.
        if (const Merit merit{rateKitHit(lane, hit->position), hit->velocity}; merit > toBeat)
            byRating[merit.rating].push_back({entry.position, merit});
    }

    // The kick's pitch may be found later, so both sides of that judgement are kept.
    const bool anyAlone = !byRating[heardAlone].empty() || !byRating[heardAlone + notTheKicksRing].empty();
    cache.pinned[lane].clear();
    for (auto& choices : std::span(byRating).subspan(anyAlone ? heardAlone : 0, 2)) {
        std::ranges::stable_sort(choices, std::greater(), &Choice::merit);
        for (std::size_t i = 0; i < std::min(choices.size(), pinnedPerRating); ++i)
            cache.pinned[lane].push(choices[i].position);
    }
}

/// The hit at the entry's position, or the analysed one that it was paired with if that has no entry of its own.
const Hit* ReferencePins::kitHitOf(const SpectrumEntry& entry) const noexcept
{
    if (const Hit* hit = store.kitMap.findHitAt(entry.lane, entry.position))
        return hit;
    const auto& analysedPositions = store.kit.lanes[entry.lane].liveToAnalysed;
    const auto analysed = analysedPositions.find(entry.position);
    // bestKitHit prefers an entry at the analysed position, so a live one beside it would not be
    // used and needs no protection.
    if (analysed == analysedPositions.end() || store.spectrumCache.find(entry.lane, MapKind::Kit, analysed->second))
        return nullptr;
    return store.kitMap.findHitAt(entry.lane, analysed->second);
}

void ReferencePins::unpinIn(int lane, MapKind kind, Range range, MarkerChange reason)
{
    auto& cache = store.spectrumCache;
    // The trace comes after the unpinning, so it records the slot as that left it.
    if (range.contains(cache.markerSlot(lane, kind).position) && cache.unpin(lane, kind))
        traceLaneMarker(lane, kind, reason);
}

state::ReferenceSet ReferencePins::exportReferencePins(MapKind kind) const
{
    state::ReferenceSet saved;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const auto slot = store.spectrumCache.markerSlot(lane, kind);
        // A reference whose spectrum is no longer cached is left out.
        if (const auto* entry = slot.set ? store.spectrumCache.find(lane, kind, slot.position) : nullptr)
            saved.hits.push_back({entry->lane, slot.position, slot.value, slot.velocity, entry->infoA,
                                  static_cast<std::uint8_t>(entry->infoB), entry->values});
    }
    std::erase_if(saved.hits, std::not_fn(&state::ReferenceHit::isValid));
    return saved;
}

int ReferencePins::importReferencePins(const state::ReferenceSet& saved, MapKind kind)
{
    auto& cache = store.spectrumCache;
    int restored = 0;
    for (const auto& hit : saved.hits) {
        // Validity is tested before the lane is used for a lookup. The map must already hold its
        // hits, and of several saved hits for one lane the first to be pinned wins.
        if (!hit.isValid() || cache.markerSlot(hit.lane, kind).set ||
            store.map(kind).findHitAt(hit.lane, hit.position) == nullptr)
            continue;
        cache.insert({hit.lane, hit.position, kind, hit.analysisRate, hit.mode, 0, hit.spectrum});
        if (cache.pin(hit.lane, kind, hit.position, hit.value, hit.strength)) {
            traceLaneMarker(hit.lane, kind, MarkerChange::Restored);
            ++restored;
        }
    }
    return restored;
}

void ReferencePins::traceLaneMarker(int lane, MapKind kind, MarkerChange reason) const
{
    const auto slot = store.spectrumCache.markerSlot(lane, kind);
    // The velocity's bits fill the upper half and the value the lower; velocity 1.0 with value 3
    // gives 0x3F80000000000003. The cast to 32 unsigned bits stops a negative value from spreading
    // into the velocity.
    const auto packed =
        std::uint64_t{std::bit_cast<std::uint32_t>(slot.velocity)} << 32 | static_cast<std::uint32_t>(slot.value);
    store.trace(traceMarker, {lane, kind, slot.set ? slot.position : noPosition,
                              slot.set ? static_cast<std::int64_t>(packed) : -1, reason});
}

} // namespace bt6::map
