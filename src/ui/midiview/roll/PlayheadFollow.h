#pragma once

#include "ui/midiview/Viewport.h"

#include <cstdint>

namespace bt6::ui::midiview {

/// Whether and how the piano roll's view follows the playhead.
struct FollowState {
    bool armed = true;
    bool wasPlaying = false;
    std::int64_t lastPosition = -1;
    double lastTimeMs = 0.0;
    std::int64_t lastPagedPosition = -1;
    bool primed = false;
    bool leftAlign = true;
};

/// What the follower is told with each report of the playhead.
struct PlayheadReport {
    std::int64_t position = 0;
    bool playing = false;
    double nowMs = 0.0;
    double sampleRate = 44100.0;
    bool grows = false;              ///< the timeline grows while the transport runs
    std::int64_t rangeFirst = 0;     ///< where a stopped playhead is kept within, when last > first
    std::int64_t rangeLast = 0;
};

/// The view after a report: it stays put while the playhead is in sight, centres on a playhead that jumped or
/// stopped out of sight, and pages forward while playing so that the playhead runs on from near the left edge.
Viewport followPlayhead(FollowState&, const Viewport&, const PlayheadReport&);

/// The view as the playhead passes 98.5 % of it between reports. It moves only forward.
Viewport pageWithPlayhead(const Viewport&, std::int64_t drawnPosition, bool grows);

} // namespace bt6::ui::midiview
