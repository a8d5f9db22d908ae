#pragma once

#include "map/session/MapStore.h"
#include "state/records/ReferenceSet.h"

namespace bt6::map {

/// Why a lane's reference hit changed. The numbers appear in traces.
enum class MarkerChange { Analysed = 1, Captured = 2, Invalidated = 3, Reset = 4, Restored = 6 };

/// Chooses the hit that stands for each lane: the loudest of those whose sound is in the spectrum cache. In the kit
/// map, one that is heard alone goes before any other, and then a tom that is not the kick's ring. Message thread.
class ReferencePins {
public:
    explicit ReferencePins(MapStore& mapStore) noexcept : store(mapStore) {}

    /// Pins the lane's best hit if that is better than its reference, and says whether it was.
    bool pickReferenceHit(int lane, MapKind kind, int tag);

    /// Keeps the cache from evicting the kit hits that could become references when the host stops.
    void choosePinnedSpectra();

    /// Clears the reference if it lies in the range.
    void unpinIn(int lane, MapKind kind, Range range, MarkerChange reason);

    state::ReferenceSet exportReferencePins(MapKind kind) const;

    /// Takes those whose hit exists and whose lane has no reference yet, and returns how many.
    int importReferencePins(const state::ReferenceSet& saved, MapKind kind);

    void traceLaneMarker(int lane, MapKind kind, MarkerChange reason) const;

private:
    /// Of two hits, the greater is the better reference.
    struct Merit {
        int rating = 0;
        float velocity = 0.0f;

        auto operator<=>(const Merit&) const = default;
    };

    struct Choice {
        std::int64_t position = 0;
        Merit merit;
        const SpectrumEntry* entry = nullptr;
    };

    std::optional<Choice> bestTrackHit(int lane) const;
    std::optional<Choice> bestKitHit(int lane) const;
    std::optional<Merit> meritOfReference(int lane, MapKind kind) const;
    int rateKitHit(int lane, std::int64_t position) const noexcept;
    const Hit* kitHitOf(const SpectrumEntry& entry) const noexcept;
    void choosePinnedSpectra(int lane);

    MapStore& store;
};

/// Whether no other hit lies less than `window` from the one at, or else within `tolerance` of, the position.
bool isIsolated(std::span<const Hit> hits, std::int64_t position, std::int64_t window, std::int64_t tolerance) noexcept;

} // namespace bt6::map
