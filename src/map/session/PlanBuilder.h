#pragma once

#include "map/measure/MeasureScheduler.h"

namespace bt6::map {

struct RebuildOptions {
    bool commitNow = true;   ///< start measuring at once; else the requests wait for `commitParked`
    bool liveWindow = false; ///< while the host plays, hits that wait to be measured keep their old triggers
};

/// Compiles the map that is playing into a plan, hands that to the engine and has the missing alignments measured.
/// Message thread.
class PlanBuilder {
public:
    PlanBuilder(MapStore& mapStore, EnginePort& enginePort, const SessionHooks& sessionHooks);

    void rebuildMap(RebuildOptions options = {});

    /// Rebuilds with the hits about to be heard measured first.
    void rebuildAround(Playhead playhead);

    /// Leaves that to the next tick.
    void requestRebuildAround(Playhead playhead) noexcept { store.liveWindows.pendingUpdate = playhead; }

    /// Moves the live windows on when the play head has left them or the loop has changed.
    void followPlayhead(Playhead playhead);

    /// Starts measuring what a rebuild without `commitNow` has left.
    void commitParked();

    /// Inside a batch, rebuilds are folded into one at its end. Batches nest; returns the new depth.
    int beginBatch() noexcept;
    void endBatch();

    /// For the track map, with no background job.
    PassContext buildPassContext() const;

    /// Tells the lanes the outcome of the votes that ran.
    void publishPolarity(const PassStats& stats) noexcept;

    /// Whether a lane has since found out a polarity that the plan was not built with.
    bool isPolarityOutdated() const noexcept;

    /// Grows with every plan that is published.
    std::uint64_t planGeneration() const noexcept { return generation; }
    const PassStats& planStats() const noexcept { return stats; }

    /// Of the hits that the last rebuild left to be measured.
    std::span<const std::int64_t> publishedPositions() const noexcept { return requestedPositions; }

    /// Tells the lanes which hits to capture when playback passes them, where that has changed.
    void publishCaptureRequests();

private:
    struct ParkedRequests {
        std::vector<MeasureRequest> requests;
        MapKind kind = MapKind::Track;
    };

    void rebuildTrack(bool commitNow);
    void rebuildKit(bool commitNow);
    bool carryLiveTriggersOver(PassResult& pass);
    void publish(TriggerPlan plan);
    void handOn(std::vector<MeasureRequest> requests, const PassContext& context, bool commitNow);
    void computeLiveWindows(Playhead playhead, bool armed);
    void rebuildWithResults();
    void reportCounts();
    bool playsTrackMap() const noexcept { return port.hostPlaying() && !store.kitMode; }

    MapStore& store;
    EnginePort& port;
    const SessionHooks& hooks;

    PassStats stats;
    std::uint64_t generation = 0;
    core::PerLane<std::optional<bool>> lanePolarity; ///< as the last rebuild of the track map saw it
    std::vector<std::int64_t> requestedPositions;
    ParkedRequests parked;
    core::PerLane<engine::CaptureTargets> publishedTargets;
    std::pair<int, int> lastReportedCounts;

    int batchDepth = 0;
    std::optional<RebuildOptions> deferred;

public:
    MeasureScheduler measuring;
};

} // namespace bt6::map
