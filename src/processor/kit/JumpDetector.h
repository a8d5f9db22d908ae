#pragma once

#include "engine/transport/TransportSnapshot.h"

namespace bt6 {

/// Notices starts and jumps of the transport. Some hosts deliver silence for a while after one, and that silence is
/// not the track: the jump stays pending until sound comes. Audio thread.
class JumpDetector {
public:
    struct Verdict {
        bool jumped = false;
        bool backward = false;
        bool pending = false;
        bool pendingBackward = false;
    };

    Verdict follow(const engine::TransportSnapshot& now, int frames, bool silent) noexcept
    {
        const bool comparable = wasPlaying && now.positionValid && expected >= 0;
        verdict.jumped = now.playing && (!wasPlaying || (comparable && now.position != expected));
        verdict.backward = verdict.jumped && comparable && now.position < expected;
        verdict.pending = silent && (verdict.jumped || verdict.pending);
        verdict.pendingBackward = verdict.pending && (verdict.jumped ? verdict.backward : verdict.pendingBackward);

        wasPlaying = now.playing;
        expected = now.positionValid && now.position >= 0 ? now.position + frames : -1;
        previous = now.positionValid ? now.position : -1;
        return verdict;
    }

    /// Whether `now` starts the transport, or takes it back to a place already played, before `follow` has seen it.
    /// A loop that wraps plays on, and so does a transport that stands where the block before it stood: a host that
    /// fills its latency before an export plays the song on in blocks that all stand at the export's start, and then
    /// starts from there.
    bool wouldRestart(const engine::TransportSnapshot& now) const noexcept
    {
        const bool wraps = now.hasLoop() && now.position == now.loopStart && expected == now.loopEnd;
        const bool stands = now.positionValid && now.position == previous;
        const bool back = wasPlaying && now.positionValid && expected >= 0 && now.position < expected && !wraps && !stands;
        return now.playing && (!wasPlaying || back);
    }

private:
    Verdict verdict;
    bool wasPlaying = false;
    std::int64_t expected = -1;
    std::int64_t previous = -1;
};

} // namespace bt6
