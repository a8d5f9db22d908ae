#include "processor/transport/TransportDelayLine.h"

namespace bt6::diag {

std::int64_t TransportDelayLine::positionAfter(const engine::TransportSnapshot& transport, std::int64_t frames) noexcept
{
    const auto position = transport.position + frames;
    if (!transport.hasLoop() || transport.position >= transport.loopEnd || position < transport.loopEnd)
        return position;
    return transport.loopStart + (position - transport.loopEnd) % (transport.loopEnd - transport.loopStart);
}

bool TransportDelayLine::continues(const Entry& previous, const Entry& next) noexcept
{
    const auto &before = previous.state.transport, &after = next.state.transport;
    if (previous.state.jumpPending != next.state.jumpPending || previous.state.backward != next.state.backward ||
        before.playing != after.playing)
        return false;
    if (!after.playing || (!before.positionValid && !after.positionValid))
        return true;

    // A host may hand over a block that runs across the loop's end and tell only where it starts: the block after it
    // then goes on from the loop's start by as much as that block ran past the end.
    const bool goesOn = after.position == before.position + previous.length ||
                        after.position == positionAfter(before, previous.length);
    return before.positionValid && after.positionValid && goesOn;
}

bool TransportDelayLine::loopsAlike(const Entry& previous, const Entry& next) noexcept
{
    return previous.state.transport.hasLoop() == next.state.transport.hasLoop();
}

TransportDelayLine::Entry TransportDelayLine::played(std::int64_t number) noexcept
{
    Entry block = entry(number);
    const auto& transport = block.state.transport;
    const bool runsAcrossLoopEnd = transport.hasLoop() && transport.position < transport.loopEnd &&
                                   transport.position + block.length > transport.loopEnd;
    if (!runsAcrossLoopEnd || number + 1 >= entryCount)
        return block;
    // The host went on past the loop's end in this block, as on a loop's last pass: the block after it says so.
    const auto& after = entry(number + 1).state.transport;
    if (after.playing && after.positionValid && after.position == transport.position + block.length)
        block.state.transport.loopActive = false;
    return block;
}

DelayedTransport TransportDelayLine::recordAndLookup(const TransportSegment& now, int frames, int delay) noexcept
{
    entry(entryCount++) = {now, totalFrames, frames};
    const auto windowStart = totalFrames - delay;
    totalFrames += frames;

    const auto oldest = std::max<std::int64_t>(entryCount - capacity, 0);
    auto base = entryCount - 1;
    while (base >= oldest && entry(base).start > windowStart)
        --base;

    DelayedTransport segments;
    const bool hasBase = base >= oldest;
    Entry previous = hasBase ? played(base) : Entry{};
    segments.push(previous.state);
    if (previous.state.transport.positionValid)
        segments.front().transport.position = positionAfter(previous.state.transport, windowStart - previous.start);
    if (!hasBase && entryCount >= capacity)
        return segments;

    for (auto number = base + 1; number < entryCount && entry(number).start < windowStart + frames; ++number) {
        const Entry next = played(number);
        // A loop that ends or begins starts a segment of its own, so that the engine wraps only where the host did.
        if (!continues(previous, next) || !loopsAlike(previous, next)) {
            auto change = next.state;
            change.offset = static_cast<int>(next.start - windowStart);
            segments.push(change);
        }
        previous = next;
    }
    return segments;
}

} // namespace bt6::diag
