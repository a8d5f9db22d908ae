#pragma once

#include "processor/ProcessorContext.h"

namespace bt6 {

class HostTransport;
class LatencyReport;

/// Runs the track map: lends it threads and audio, and keeps it up with the engine and the play head.
/// Under the state lock.
class TrackMapDriver {
public:
    using FinishSource = std::shared_ptr<const map::finish::Fsa6>;

    TrackMapDriver(ProcessorContext& shared, HostTransport& hostTransport, LatencyReport& latencyReport);

    /// Where a loaded file or a host's document has a lane's audio. A plain plug-in has it in the audition cache.
    std::function<FinishSource(int lane)> wholeTrackSource;
    /// Where a host's track is analysed, while the instance is bound to the host's document.
    std::function<FinishSource(int lane)> hostTrackSource;

    /// @name Not the audio thread. With it held out as well
    /// @{

    /// Before the engine is prepared again, which drops what it has captured.
    void collectCapture();
    /// After the engine and its lanes.
    void prepare();
    /// @}

    /// Every tick, in this order. Live mode's short look-ahead takes effect once the host is not playing.
    void followLiveMode();
    void poll();

private:
    FinishSource makeFinishSource(int lane);
    map::HatProbe makeHatProbe();

    ProcessorContext& context;
    HostTransport& transport;
    LatencyReport& latency;
    std::uint64_t tracedPlan = 0;
};

} // namespace bt6
