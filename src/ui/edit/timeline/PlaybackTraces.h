#pragma once

#include "ui/edit/timeline/TimelineNavigator.h"

namespace bt6::ui::edit {

/// Writes how playback looks to the diagnostic log: closely as it starts, then every second, and every two seconds how
/// evenly the frames came and what they cost.
class PlaybackTraces {
public:
    PlaybackTraces(const ViewContext&, WaveColumn&, TimelineNavigator&);

    void tick(double seconds);

private:
    void traceStart();
    void traceProgress();
    void reportFrameStats();

    const ViewContext& context;
    DetailLane& lane;
    TimelineNavigator& navigator;

    std::optional<int> ticksPlayed;
    std::int64_t playStartMicros = 0;
    double lastProgressSeconds = 0.0;
    std::optional<double> statsSinceMs;
    MirrorStats mirrorStats;
};

} // namespace bt6::ui::edit
