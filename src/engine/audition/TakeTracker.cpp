/*
 * Turns each block's transport state into tagged pieces of the timeline. A piece keeps the current
 * tag only if it starts where the one before it ended.
 */
#include "engine/audition/TakeTracker.h"

namespace bt6::engine {

TakeTracker::Pieces TakeTracker::follow(const TransportSnapshot& transport, int frames, bool checkRate) noexcept
{
    // Advanced before any early return, so the tracker sees stopped and rejected blocks too.
    const TransportStep step = tracker.advance(transport, frames);
    if (!checkRate)
        rateCheck = {};
    const bool trusted = !checkRate || runsAtOwnSpeed(transport, frames, step.kind);
    if (!trusted || !transport.playing || !transport.positionValid || frames <= 0) {
        endTake();
        return {};
    }

    Pieces pieces;
    for (const TransportSegment& segment : std::span(step.segments).first(static_cast<std::size_t>(step.count))) {
        // After 512 frames at 1000, a segment at 1512 keeps its tag and one at 1600 gets a new
        // one. An empty `expectedPosition` differs from every position.
        if (expectedPosition != segment.position)
            ++tag;
        expectedPosition = segment.position + segment.length;
        pieces.push({segment, tag});
    }
    return pieces;
}

bool TakeTracker::runsAtOwnSpeed(const TransportSnapshot& transport, int frames, TransportKind kind) noexcept
{
    const HostRateResult result =
        rateCheck.update(transport.playing, transport.positionValid, transport.position, frames,
                         kind == TransportKind::Continuous, kind == TransportKind::JumpForward, 0);
    return result.state == HostRateState::Steady || result.state == HostRateState::Reset;
}

void TakeTracker::restart() noexcept
{
    // `tag` is left as it is, so numbers from before the restart are not given out again.
    tracker = {};
    rateCheck = {};
    endTake();
}

} // namespace bt6::engine
