#pragma once

#include "engine/capture/LaneHitEvent.h"
#include "map/analysis/LaneResults.h"

#include <map>
#include <set>

namespace bt6::map {

/// What a lane played for a kit hit.
struct SampleAnalysis : engine::LaneHitEvent {
    std::int64_t resolvedPosition = 0; ///< the kit map's hit that it belongs to
    std::uint64_t sequence = 0;        ///< the later record has the higher one
    std::int64_t stageDelay = 0;       ///< the engine's latency at the time
    int rate = 0;

    bool wasPlanned() const noexcept { return origin == engine::HitOrigin::PreMapped; }
};

/// A kit hit that a newer playback has removed, kept until that playback has found it again.
struct ArchivedKitHit {
    std::int64_t position = 0;
    std::int64_t windowStart = 0;
    std::int64_t source = 0;
    SampleAnalysis analysis;
};

/// Every candidate of a lane's last whole-track analysis, so that a new threshold needs no new analysis.
struct SeededRecord {
    bool seeded = false;
    Range window;
    int tag = 0;
    std::vector<KitCandidateRow6> rows; ///< by position, no two at the same

    const KitCandidateRow6* seededRowAt(std::int64_t position) const noexcept;
};

/// What the session knows about one lane of the kit map besides its hits. A *source* names one run of unbroken
/// listening.
struct KitLane {
    struct SpanEnd {
        std::int64_t source = 0;
        std::int64_t end = 0;
    };

    std::map<std::int64_t, std::uint32_t> parkedSerials; ///< capture windows whose hit has not come yet
    std::map<std::int64_t, std::int64_t> hitSource;      ///< of each hit that playback found
    std::set<std::int64_t> supersededPositions;          ///< hits that are gone, though the onset memory has them

    // The position at which playback heard a hit that an analysis had found before, both ways.
    std::map<std::int64_t, std::int64_t> analysedToLive;
    std::map<std::int64_t, std::int64_t> liveToAnalysed;

    std::vector<SampleAnalysis> sampleAnalyses; ///< by trigger position
    std::vector<ArchivedKitHit> archive;
    std::map<std::int64_t, SampleAnalysis> archiveIndex; ///< by the hit that now stands for an archived one
    SpanEnd lastSpan;
    std::int64_t pendingCaptureId = 0; ///< the source that is being heard; 0 for none
    /// By source: where the hits end that began before the run heard them, as at a return into a stroke's ring; the
    /// run settles nothing before that.
    std::map<std::int64_t, std::int64_t> unsettledUntil;
    SeededRecord seededRecord;

    int analysedConfirmations = 0; ///< live hits in analysed ranges since the last stop

    /// 0 for none.
    std::uint32_t takeParkedSerial(std::int64_t position);

    /// Forgets the sources, the superseded positions and the archived hits in the range.
    void forgetHistoryIn(Range range);
};

struct KitLedger {
    core::PerLane<KitLane> lanes;
    core::PerLane<int> rejectedFeatureEvents{};
    RangeSet excludedRanges; ///< changed under the running playback, which must leave them alone

    std::uint64_t sampleAnalysisSequence = 0;
    std::uint64_t kitCacheRevision = 0; ///< grows with every change of `sampleAnalyses`

    template <typename Unwanted>
    void dropAnalysesIf(int lane, Unwanted unwanted)
    {
        if (std::erase_if(lanes[lane].sampleAnalyses, unwanted) > 0)
            ++kitCacheRevision;
    }

    /// Of all lanes: the sample analyses, the sources and the superseded positions.
    void forgetPlayedHits();
    void forgetLivePositions();
    void resetKitPassState();

    /// Forgets everything about the lanes.
    void reset();
};

/// Takes the keys in `range` out of an ordered map or set of positions.
void eraseKeysIn(auto& ordered, Range range)
{
    if (!range.empty())
        ordered.erase(ordered.lower_bound(range.start), ordered.lower_bound(range.end));
}

} // namespace bt6::map
