#pragma once

#include "map/hits/Hit.h"

namespace bt6::map {

/// A hit that a lane detected during this playback. It enters the track map when the host stops.
struct CapturedCandidate {
    std::int64_t position = 0;
    float strength = 0.0f;
    float velocity = 0.0f;
    float altVelocity = 0.0f;
    int onsetIndex = noOnset;
    bool hasCapture = false; ///< the engine sent its window
    float openness = Hit::notMeasured;
    bool secondary = false; ///< inside the dead time of another
    bool skip = false;      ///< not to be trusted, and never committed
    bool passFlag = false;  ///< becomes `Hit::Flagged`
    bool clearOfRing = false; ///< becomes `Hit::ClearOfRing`
    bool takenBack = false;   ///< by the lane, for its stroke found again: it never sounded
    std::uint32_t run = 0;    ///< the run of blocks it was heard in (`engine::MismatchSpan::run`)

    std::int64_t windowStart(std::int64_t factor) const noexcept { return windowStartOf(position, onsetIndex, factor); }
};

} // namespace bt6::map
