#pragma once

#include "core/FixedList.h"
#include "core/Lane.h"
#include "map/hits/Timeline.h"

namespace bt6::map {

/// The sound of one hit: a snippet of audio from the start of its capture window on.
struct SpectrumEntry {
    /// Where an entry comes from. An analysis run keeps a hit's whole stroke, as far as the next; playback hands over
    /// only its first tenth of a second or so.
    static constexpr int fromAnalysis = 0, fromPlayback = 1;

    std::uint8_t lane = 0;
    std::int64_t position = 0;
    MapKind map = MapKind::Track;
    int infoA = defaultRate;    ///< the rate of `values`
    int infoB = fromPlayback;   ///< where it comes from
    std::uint64_t sequence = 0; ///< the cache's generation when it was inserted
    std::vector<float> values;
};

/// Names the hit that stands for a lane.
struct MarkerSlot {
    bool set = false;
    std::int64_t position = 0;
    int value = 0; ///< the tag of the pass that chose it
    float velocity = 0.0f;

    bool operator==(const MarkerSlot&) const = default;
};

/// The snippets of the latest hits, from which each lane's reference hit is chosen. It holds at most 128 and 16 MiB,
/// not counting pinned ones. Lanes that do not exist give nothing and change nothing. Message thread.
class HitSpectrumCache {
public:
    using PinnedPositions = core::FixedList<std::int64_t, 4>;

    static constexpr std::size_t maxEntries = 128;
    static constexpr std::size_t maxBytes = 16 << 20;

    /// Replaces the entry of the same hit, unless that is the lane's reference or just the same. Once an analysis has
    /// kept strokes of a lane's track map hits, what playback hears of that lane is dropped: the library is ranked by
    /// the lane's strokes, and must be ranked the same whether or not the track has been played since.
    void insert(SpectrumEntry entry);

    const SpectrumEntry* find(int lane, MapKind map, std::int64_t position) const noexcept;

    /// Oldest first.
    std::span<const SpectrumEntry> entries() const noexcept { return stored; }

    /// Makes the hit the lane's reference when it has an entry and is louder than the present one.
    bool pin(int lane, MapKind map, std::int64_t position, int value, float velocity) noexcept;

    /// Returns whether the lane had a reference.
    bool unpin(int lane, MapKind map) noexcept;

    MarkerSlot markerSlot(int lane, MapKind map) const noexcept;

    /// Returns how many entries went, and counts as a change even when none did. The marker slot stays.
    std::size_t removeIf(int lane, MapKind map, Range range);

    /// Exchanges the track map's entries and marker slots.
    void swapLanes(int a, int b) noexcept;

    void reset();

    /// Grows with every change of the entries.
    std::uint64_t generation() const noexcept { return changes; }

    /// Kit hits whose entries are neither counted nor evicted.
    core::PerLane<PinnedPositions> pinned;

private:
    MarkerSlot& slotOf(int lane, MapKind map) noexcept { return markerSlots[lane][static_cast<std::size_t>(map)]; }
    bool isReference(const SpectrumEntry& entry) const noexcept;
    /// Only the start of a stroke, of a lane whose whole strokes are known.
    bool isPartOfAnalysedLane(const SpectrumEntry& entry) const noexcept;
    bool isProtected(const SpectrumEntry& entry) const noexcept;
    void trim();

    std::vector<SpectrumEntry> stored;
    std::uint64_t changes = 0;
    core::PerLane<std::array<MarkerSlot, mapKindCount>> markerSlots{};
};

} // namespace bt6::map
