#pragma once

#include "midi/time/RenderAhead.h"
#include "processor/diagnostics/AudioProbes.h"
#include "processor/diagnostics/LaneTraces.h"
#include "processor/transport/HostTransport.h"

namespace bt6 {

/// Writes what an instance is doing to the diagnostic log. Nothing depends on it. Under the state lock.
class Diagnostics {
public:
    Diagnostics(ProcessorContext& shared, AudioProbes& audioProbes, HostTransport& hostTransport,
                const LatencyReport& latencyReport, KitSupervisor& kitSupervisor);

    /// Every tick.
    void poll();

    /// Notes once for each instance a host that could have bound it to its document but has not.
    void noteHostAtEditorOpen();

    /// Writes the line that says which sample sets are loaded, under the given code.
    std::function<void(std::uint16_t code)> traceLoadedSets;

private:
    /// Lets a line through once for each period.
    struct Throttle {
        double periodMs = 0.0;
        double lastMs = -HUGE_VAL;

        bool isDue(double nowMs) noexcept;
    };

    void traceOnChange(std::uint16_t code, const diag::TraceArgs& values);
    /// REAPER's, read once at the start and again after every run that is traced.
    void readRenderAhead();
    void tracePlayStart(const TransportCapture& start);
    void drainBlockTraces();
    void traceStatus();
    void drainLoadReports();
    void traceCounters();
    void traceLaneStatus();
    void traceKitStatus();

    ProcessorContext& context;
    AudioProbes& probes;
    HostTransport& transport;
    const LatencyReport& latency;
    KitSupervisor& kit;
    diag::LaneTraces lanes;

    double nowMs = 0.0;
    int renderAheadMs = kDefaultRenderAheadMs;
    bool versionTraced = false;
    bool hostNoted = false;
    std::int64_t seenTracedBlocks = 0;
    std::optional<double> tracedBlocksChangedMs;
    std::int64_t seenDroppedWindows = 0;
    std::int64_t seenFramesPlayed = 0;
    /// The values of each code's last line, and its text.
    struct LastTrace {
        diag::TraceArgs values;
        std::string line;
    };
    std::map<std::uint16_t, LastTrace> lastTraces;
    Throttle statusLine{1000.0}, laneStatusLine{1000.0}, kitStatusLines{2000.0};
};

} // namespace bt6
