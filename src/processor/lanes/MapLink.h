#pragma once

#include "processor/lanes/LanePublisher.h"

namespace bt6 {

class HostTransport;
class LatencyReport;

/// Keeps the track map's plan in step with what the lanes hold and how they are set. Under the state lock.
/// A map that is not prepared is told, but rebuilds nothing.
class MapLink {
public:
    MapLink(ProcessorContext& shared, const LanePublisher& lanePublisher, HostTransport& hostTransport,
            LatencyReport& latencyReport);

    /// Gives the map the lanes' settings, and rebuilds around the play head if they are new to it.
    void refreshLaneDetection();

    /// The same, but it leaves the rebuild to the next tick, or to whoever comes sooner.
    void pushLaneSettings();

    /// Makes the track's detection profile hold for the lanes whose parameters do not say otherwise.
    void applyEnvelopeSettings();

    void rebuild(map::RebuildOptions options = {});

    /// While the result lives, rebuilds are folded into one at its end.
    [[nodiscard]] auto batch()
    {
        session.plans.beginBatch();
        return juce::ScopeGuard{[this] { session.plans.endBatch(); }};
    }

    /// During playback it waits for the host to stop.
    void rebuildWhenQuiet();

    /// After lanes have got other sets. What is left to measure waits for `startMeasuring`.
    void planForNewSets();
    void startMeasuring();

    /// Nothing is measured for a set that is about to be replaced. `endLoads` says whether that had been so.
    void beginLoad() { session.plans.measuring.invalidateForLoad(); }
    bool endLoads() noexcept { return std::exchange(session.plans.measuring.loadInProgress, false); }

    /// At the start of the track when the host does not say.
    map::Playhead playhead() const;

private:
    bool storeLaneSettings();

    ProcessorContext& context;
    const LanePublisher& publisher;
    HostTransport& transport;
    LatencyReport& latency;
    map::MapSession& session = context.map;
};

} // namespace bt6
