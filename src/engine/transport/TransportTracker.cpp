/*
 * Lays each block out on the host's timeline and compares its start with where the last one ended.
 * A mismatch is a jump, while a wrap inside the block only splits it in two. Stopping forgets the
 * position, so the next block to play counts as continuous wherever it starts.
 */
#include "engine/transport/TransportTracker.h"

#include <algorithm>

namespace bt6::engine {

TransportStep TransportTracker::advance(const TransportSnapshot& transport, int frames) noexcept
{
    TransportStep step;
    if (!transport.playing) {
        step.kind = TransportKind::Stopped;
        hasPosition = false;
        return step;
    }

    const bool loops = transport.hasLoop();
    // Without a valid position, playback is taken to go on as expected, which makes no jump.
    auto position = transport.positionValid ? transport.position : (hasPosition ? expected : 0);
    if (hasPosition && position != expected) {
        step.kind = position < expected ? TransportKind::JumpBackward : TransportKind::JumpForward;
    } else if (hasPosition && loops && position == transport.loopEnd) {
        // Some hosts report the end of the loop where they mean its start.
        step.kind = TransportKind::JumpBackward;
        position = transport.loopStart;
    }

    for (int done = 0; done < frames && step.count < std::ssize(step.segments);) {
        const bool insideLoop = loops && position < transport.loopEnd;
        const std::int64_t rest = frames - done;
        const int length = static_cast<int>(insideLoop ? std::min(rest, transport.loopEnd - position) : rest);
        step.segments[static_cast<std::size_t>(step.count++)] = {position, length, done};
        done += length;
        position += length;
        // In a loop from 0 to 1000, 512 frames from 800 split into 200 and 312. A block that ends
        // exactly at 1000 does not wrap here, so a next start at 0 is a backward jump.
        if (done < frames && insideLoop && position == transport.loopEnd)
            position = transport.loopStart;
    }

    expected = position;
    hasPosition = true;
    return step;
}

} // namespace bt6::engine
