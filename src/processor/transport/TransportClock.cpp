/*
 * Turns the transport's block-by-block state into a playhead that can be shown steadily while the
 * audio lags by the capture latency. `update` expects one call per block; the three steps it runs
 * compare the new block with `playhead`, which still holds the previous one, and `heardPosition`
 * reads the start and jump marks they leave. The first blocks of a run also go to `playStarts`.
 */
#include "processor/transport/TransportClock.h"

#include <algorithm>
#include <cstdlib>

namespace bt6 {

namespace {

// Many hosts report a start some blocks late, or early for a pre-roll. A start this soon after a stopped block and
// this near to it is taken to begin where the transport stood.
constexpr std::int64_t restartMicros = 1'000'000;
constexpr double restartSlackSeconds = 0.5;

constexpr std::int64_t longestCaptureMicros = 300'000;

} // namespace

std::int64_t Playhead::heardPosition(std::int64_t captureLatency) const noexcept
{
    // With a latency of 1000, a jump from 50000 to 10000 and a position of 10400, the plain
    // difference is 9400; adding 40000 gives 49400, which is 600 short of where the jump left.
    // Once the position reaches 11000 the shift ends.
    auto heard = position - captureLatency;
    if (startWindowOpen)
        heard = std::max(heard, startAnchor);
    else if (jumpTo >= 0 && position >= jumpTo && position - jumpTo < captureLatency)
        heard += jumpFrom - jumpTo;
    return std::max<std::int64_t>(heard, 0);
}

const Playhead& TransportClock::update(const Block& block, std::int64_t captureLatency, double sampleRate) noexcept
{
    if (block.position >= 0)
        followStartWindow(block, captureLatency, sampleRate);
    followJumps(block);
    capturePlayStart(block);

    // Set last, because the steps above read these fields as the previous block's;
    // `capturePlayStart` also needs the anchor that `followStartWindow` has just chosen.
    playhead.playing = block.playing;
    playhead.position = block.position;
    playhead.stampMicros = block.nowMicros;
    return playhead;
}

void TransportClock::followStartWindow(const Block& block, std::int64_t captureLatency, double sampleRate) noexcept
{
    if (!block.playing) {
        stoppedPosition = block.position;
        stoppedAtMicros = block.nowMicros;
        playhead.startWindowOpen = false;
        return;
    }

    const auto slack = static_cast<std::int64_t>(restartSlackSeconds * sampleRate);
    if (!playhead.playing) {
        const bool resumed = stoppedPosition >= 0 && block.nowMicros - stoppedAtMicros <= restartMicros &&
                             std::abs(block.position - stoppedPosition) <= slack;
        playhead.startAnchor = resumed ? stoppedPosition : block.position;
        playhead.startWindowOpen = true;
    } else if (block.position < playhead.position) {
        playhead.startWindowOpen = false;
    }

    // The window shuts once the delayed audio reaches the anchor, or if the host stands further
    // before it than the slack.
    if (block.position - captureLatency >= playhead.startAnchor || block.position < playhead.startAnchor - slack)
        playhead.startWindowOpen = false;
}

void TransportClock::followJumps(const Block& block) noexcept
{
    if (!block.playing || block.position < 0) {
        expectedPosition = playhead.jumpFrom = playhead.jumpTo = -1;
        return;
    }
    if (expectedPosition >= 0 && block.position != expectedPosition) {
        playhead.jumpFrom = expectedPosition;
        playhead.jumpTo = block.position;
    }
    expectedPosition = block.position + std::max(block.frames, 0);
}

void TransportClock::capturePlayStart(const Block& block) noexcept
{
    if (block.playing && !playhead.playing && block.position >= 0)
        capture = TransportCapture{stoppedPosition, block.position, playhead.startAnchor, block.nowMicros};
    if (!capture)
        return;

    const auto elapsed = block.nowMicros - capture->startTime;
    if (elapsed <= longestCaptureMicros)
        capture->entries[static_cast<std::size_t>(capture->count++)] = {block.position, elapsed, block.frames,
                                                                        block.playing};

    // A block past the time limit ends the capture without being stored; a stop within it is
    // stored as the last entry.
    const bool full = capture->count == std::ssize(capture->entries) || elapsed > longestCaptureMicros;
    if (full || !block.playing) {
        capture->complete = true;
        capture->stoppedEarly = !full;
        playStarts.push(*capture);
        capture.reset();
    }
}

} // namespace bt6
