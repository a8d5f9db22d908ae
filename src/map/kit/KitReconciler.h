#pragma once

#include "engine/capture/CaptureRings.h"
#include "map/kit/HeardOverMap.h"
#include "map/session/MapStore.h"

#include <deque>

namespace bt6::map {

/// Fills the kit map from playback. The stems sound a little different each time, so a newer playback replaces the
/// hits of an older one, until a stretch counts as analysed; from then on its hits stay. Lanes must exist.
/// Message thread.
class KitReconciler {
public:
    explicit KitReconciler(MapStore& mapStore) noexcept : store(mapStore) {}

    /// Gives a window to its hit, or keeps it until the hit comes.
    void offerWindow(int lane, std::int64_t position, std::uint32_t serial, bool incomplete);

    void addConfirmedKitHit(const engine::CaptureJob& hit);

    /// The hits that this playback heard where the map had its own, in these ranges of each lane, go into the map: the
    /// audio there has proved to be other than the map was made from, and the map has been cleared there. Of a stretch
    /// heard more than once, as in a loop, only the last run's hits and their pitches and openness are kept.
    void takeHeardHits(const core::PerLane<RangeSet>& ranges);
    /// A played hit's openness or pitch, kept with the hits heard where the map had its own.
    void noteHeardOpenness(int lane, const engine::LaneHitEvent& event, float value);
    /// Once the confirmations drained with those measurements have been applied: a measurement is drained before the
    /// stretch of its run, and until then one that the stretch covers counts for that run.
    void settleHeardOpenness() noexcept { unsettledOpenness = 0; }
    /// At the end of a playback.
    void forgetHeardHits() noexcept
    {
        heardOverMap.clear();
        heardOpenness.clear();
        runsHeard = {};
        newestRunId = {};
        unsettledOpenness = 0;
        for (auto& lane : store.kit.lanes)
            lane.unsettledUntil.clear();
    }

    /// Takes out the hits that an earlier playback found in the stretch. True when there were any.
    bool applyCaptureSpan(const engine::CaptureJob& span);

    /// What the lane's present run has heard counts as analysed, but for its unsettled ends.
    void closeKitCapture(int lane);

    /// The kit hit that a played hit stands for.
    std::int64_t resolveKitPosition(int lane, const engine::LaneHitEvent& event) const noexcept;

    void recordSampleAnalysis(int lane, SampleAnalysis analysis);

    /// Drops the archived hits that have been played anew or passed by, and files the rest under their successors.
    void rebuildArchiveIndex(int lane, std::int64_t instrumentId);

private:
    std::optional<std::int64_t> findUniqueWindowMatch(int lane, std::int64_t windowStart) const noexcept;
    std::span<const Hit> hitsAround(int lane, std::int64_t windowStart) const noexcept;
    bool editNearKitPosition(int lane, std::int64_t position) const noexcept;
    void pairWithAnalysedHit(const engine::CaptureJob& hit, std::int64_t windowStart);
    bool applySpanPart(const engine::CaptureJob& span, Range part);
    bool supersedeKitHit(const Hit& hit, const engine::CaptureJob& span, Range part);
    void archive(const Hit& hit, std::int64_t windowStart, std::int64_t source);
    std::optional<std::int64_t> indexKeyOf(int lane, const ArchivedKitHit& archived) const;

    /// Some minutes of a busy kit.
    static constexpr std::size_t maxHeardHits = 65536;

    MapStore& store;
    struct HeardOpenness {
        int lane = 0;
        std::int64_t position = 0;
        float value = 0.0f;
        std::uint32_t run = 0; ///< `runsHeard` of the lane when it was heard
    };

    HeardOverMap heardOverMap{maxHeardHits}; ///< during this playback
    std::deque<HeardOpenness> heardOpenness;
    /// The runs of unbroken listening that each lane has begun during this playback, and the newest one's id.
    core::PerLane<std::uint32_t> runsHeard{};
    core::PerLane<std::int64_t> newestRunId{};
    std::size_t unsettledOpenness = 0; ///< the newest of `heardOpenness`, noted since `settleHeardOpenness`
};

} // namespace bt6::map
