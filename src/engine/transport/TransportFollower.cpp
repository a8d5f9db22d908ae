#include "engine/transport/TransportFollower.h"

#include <utility>

namespace bt6::engine {

TransportVerdict TransportFollower::follow(const TransportSnapshot& transport, int frames,
                                           std::int64_t latency) noexcept
{
    using enum TransportKind;
    TransportVerdict verdict;
    const auto expected = tracker.expected;
    if (takeSeam(transport))
        verdict.seamFrom = expected;

    verdict.step = tracker.advance(transport, frames);
    auto& kind = verdict.step.kind;
    const bool continuous = kind == Continuous;
    if (verdict.seamFrom) {
        kind = Continuous;
    } else if (kind == JumpBackward && isRewind(transport, expected) && !returnsToLanding(transport)) {
        kind = JumpForward;
        ++rewinds;
    }

    if (transport.rateCheckAllowed)
        verdict.rate = hostRate.update(transport.playing, transport.positionValid, transport.position, frames,
                                       continuous, kind == JumpForward, latency);
    else
        hostRate = {};
    if (verdict.rate.lockedOrReset)
        kind = Continuous;
    noteRate(verdict.rate);

    verdict.started = !std::exchange(lastPlaying, transport.playing) && transport.playing;
    if (!verdict.started && (kind == JumpForward || kind == JumpBackward))
        verdict.jumpFrom = expected;
    if (!transport.playing || verdict.step.count == 0)
        landing.reset();
    else if (verdict.started || kind == JumpForward)
        landing = verdict.step.segments.front().position;
    lastFrames = frames;
    lastKind = kind;
    return verdict;
}

bool TransportFollower::reset() noexcept
{
    tracker = {};
    landing.reset();
    hostRate = {};
    seam.blocksLeft = 0;
    noteRate({});
    lastKind = TransportKind::Stopped;
    const bool wasPlaying = std::exchange(lastPlaying, false);
    blockPlaying = false;
    return hostPlaying.exchange(false) || wasPlaying;
}

void TransportFollower::armSeam(std::int64_t expected, std::int64_t position, int blocks) noexcept
{
    seam = {expected, position, blocks};
}

bool TransportFollower::takeSeam(const TransportSnapshot& transport) noexcept
{
    if (seam.blocksLeft <= 0)
        return false;
    const bool arrived = transport.playing && transport.positionValid && tracker.hasPosition &&
                         tracker.expected == seam.expected && transport.position == seam.position;
    seam.blocksLeft = arrived ? 0 : seam.blocksLeft - 1;
    seamHits += arrived ? 1 : 0;
    return arrived;
}

/// A step back that is no loop: what is still ringing belongs to another place of the song.
bool TransportFollower::isRewind(const TransportSnapshot& transport, std::int64_t expected) const noexcept
{
    if (transport.hostLooping || !transport.positionValid)
        return false;
    return transport.rewindIsJump || (transport.rateCheckAllowed && expected - transport.position > lastFrames);
}

/// A host that cycles without telling its loop jumps back, at every wrap, to where the pass before began: to where
/// playback started, or to where the last jump brought it. What rings at the loop's end goes on into its start, as at
/// the wrap of a loop that the host tells.
bool TransportFollower::returnsToLanding(const TransportSnapshot& transport) const noexcept
{
    return !transport.rewindIsJump && transport.positionValid && landing == transport.position;
}

void TransportFollower::noteRate(const HostRateResult& rate) noexcept
{
    const bool locked = rate.state == HostRateState::Locked || rate.state == HostRateState::Lost;
    if (locked) {
        rateLockEvents += rateLocked ? 0 : 1;
        ++rateLockedBlocks;
    }
    rateLocked = locked;
    currentRatio.store(locked ? rate.ratio : 1.0, std::memory_order_relaxed);
}

} // namespace bt6::engine
