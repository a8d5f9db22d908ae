#pragma once

#include <cstdint>

namespace bt6::engine {

/// The host's transport at the start of a block. Positions are frames at the session rate.
struct TransportSnapshot {
    bool playing = false;
    bool positionValid = false;
    std::int64_t position = 0;
    bool loopActive = false; ///< the host loops and both ends are known
    std::int64_t loopStart = 0;
    std::int64_t loopEnd = 0;
    bool rateCheckAllowed = false; ///< the position is the host's own timeline, which may run at another speed
    bool hostLooping = false;
    bool rewindIsJump = false;  ///< the position was given by the program, so a step back is never a loop
    bool recordingOver = false; ///< the timeline runs on past the end of the recording, of which nothing is captured

    bool hasLoop() const noexcept { return loopActive && loopStart < loopEnd; }

    bool operator==(const TransportSnapshot&) const = default;
};

} // namespace bt6::engine
