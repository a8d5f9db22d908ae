#pragma once

#include "map/spectra/ReferencePins.h"

#include <utility>

namespace bt6::map {

/// Turns what playback has heard into the track map's content. Message thread.
class TrackCommit {
public:
    TrackCommit(MapStore& mapStore, ReferencePins& referencePins) noexcept : store(mapStore), pins(referencePins) {}

    /// Remembers the window of a candidate.
    void noteWindow(int lane, std::int64_t position, std::uint32_t serial) { captureIndex[lane][position] = serial; }

    /// What was heard and is not analysed yet becomes so, with the candidates in it as its hits. All candidates are
    /// used up. True when there was such a stretch.
    bool commitPendingTrackRanges();

    void forgetWindows() { captureIndex = {}; }

    /// The candidates that repeated another since the last call.
    std::int64_t takeDuplicateCount(int lane) noexcept { return std::exchange(droppedDuplicates[lane], 0); }

private:
    void commitCapturedHits(int lane, const RangeSet& ranges, int tag);
    std::vector<CapturedCandidate> distinctCandidates(int lane, const RangeSet& ranges);
    Hit hitOf(int lane, const CapturedCandidate& candidate) const;
    void loseStaleEdits() noexcept;

    MapStore& store;
    ReferencePins& pins;
    core::PerLane<std::map<std::int64_t, std::uint32_t>> captureIndex;
    core::PerLane<std::int64_t> droppedDuplicates{};
};

} // namespace bt6::map
