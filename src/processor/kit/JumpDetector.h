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
        return verdict;
    }

    /// Whether `now` starts the transport, before `follow` has seen it. Anything else while the host plays goes on with
    /// the stream: a seek or a loop's wrap, after which the strokes that the separator heard before are still on their
    /// way to the lanes, and a transport that stands where the block before it stood, as a host's blocks do while it
    /// fills its latency before an export.
    bool wouldStart(const engine::TransportSnapshot& now) const noexcept { return now.playing && !wasPlaying; }

private:
    Verdict verdict;
    bool wasPlaying = false;
    std::int64_t expected = -1;
};

} // namespace bt6
