#pragma once

#include "core/threads/SpscRing.h"
#include "midi/time/TransportCapture.h"

#include <optional>

namespace bt6 {

/// Where the transport stood at the start of a block, with what it takes to show a steady playhead although the
/// analysed audio lags behind the host. Positions are samples; negative ones are unknown.
struct Playhead {
    bool playing = false;
    std::int64_t position = -1;
    std::int64_t stampMicros = 0;

    bool startWindowOpen = false; ///< playback has begun at `startAnchor`, but nothing of it has been heard yet
    std::int64_t startAnchor = -1;
    std::int64_t jumpFrom = -1; ///< the last jump of this run
    std::int64_t jumpTo = -1;

    /// What is being heard: it waits at the start, and takes a jump only when the audio does.
    std::int64_t heardPosition(std::int64_t captureLatency) const noexcept;
};

/// Follows the transport's starts and jumps, block by block. Audio thread.
class TransportClock {
public:
    struct Block {
        bool playing = false;
        std::int64_t position = -1;
        int frames = 0;
        std::int64_t nowMicros = 0;
    };

    const Playhead& update(const Block& block, std::int64_t captureLatency, double sampleRate) noexcept;

    /// The first blocks of each run, for the message thread to log.
    core::SpscRing<TransportCapture, 4> playStarts;

private:
    void followStartWindow(const Block& block, std::int64_t captureLatency, double sampleRate) noexcept;
    void followJumps(const Block& block) noexcept;
    void capturePlayStart(const Block& block) noexcept;

    Playhead playhead; ///< of the previous block until `update` ends
    std::int64_t stoppedPosition = -1;
    std::int64_t stoppedAtMicros = 0;
    std::int64_t expectedPosition = -1;
    std::optional<TransportCapture> capture;
};

} // namespace bt6
