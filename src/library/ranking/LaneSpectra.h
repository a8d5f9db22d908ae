#pragma once

#include "library/ranking/Ranking.h"
#include "map/session/MapStore.h"

namespace bt6::lib {

/// Picks the recorded hits that stand for each lane in a ranking: its reference hit, and in the track map the
/// loudest others whose sound is still kept. Message thread; cheap enough for every tick.
class LaneSpectra {
public:
    struct Summary {
        std::uint64_t hash = 0; ///< Changes with the hits; 0 without any.
        RecordedHits hits;
    };

    /// The store must outlive this.
    explicit LaneSpectra(const map::MapStore& mapStore) noexcept : store(mapStore) {}

    Summary summary(int lane, map::MapKind kind);

private:
    std::vector<const map::SpectrumEntry*> chooseHits(int lane, map::MapKind kind) const;

    const map::MapStore& store;
    core::PerLane<std::array<Summary, map::mapKindCount>> known;
};

} // namespace bt6::lib
