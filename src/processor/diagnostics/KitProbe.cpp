/*
 * Gathers small records on the audio thread and turns them into log lines on the message thread,
 * with a ring between them for each kind. Hits are stored with their place in the loop. Blocks are
 * stored only for a stretch after the transport lands somewhere other than predicted, and the
 * reader compares neighbouring records to find steps in the signal.
 */
#include "processor/diagnostics/KitProbe.h"

#include "core/log/Log.h"
#include "dsp/math/Levels.h"
#include "processor/kit/StemFeed.h"

namespace bt6::diag {

namespace {

constexpr std::uint16_t hitPlacesTrace = 0x0506, jumpBlockTrace = 0x0510;
constexpr int blocksTracedAfterJump = 250;

std::int64_t positionOf(const engine::TransportSnapshot& transport) noexcept
{
    return transport.positionValid ? transport.position : -1;
}

} // namespace

KitProbe::Edges KitProbe::Edges::of(std::span<const float> signal) noexcept
{
    // The signal must hold at least one sample, since front() and back() are undefined on an empty
    // span.
    return {dsp::peakAbs(signal), signal.front(), signal.back()};
}

void KitProbe::noteHits(std::span<const engine::HitReport> hits, const engine::TransportSnapshot& transport) noexcept
{
    for (const auto& hit : hits) {
        auto position = transport.position + hit.offset;
        // A hit late in the block can fall past the loop's end. With a loop from 1000 to 5000, a
        // block at 4990 and an offset of 30, the position 5020 becomes 1020, which is 20 into the
        // loop.
        if (transport.hasLoop() && position >= transport.loopEnd)
            position -= transport.loopEnd - transport.loopStart;
        hitPlaces.push({hit.lane, transport.loopActive ? position - transport.loopStart : -1});
        ++hitCounts[hit.lane];
    }
}

void KitProbe::noteBlock(const BlockFacts& facts) noexcept
{
    const auto& block = facts.block;
    const auto position = positionOf(block.transport);
    // An expected position of -1 means there is no prediction, so the first block with a known
    // position is no jump. A further jump starts the count of 250 afresh, and the jump's own block
    // is the first of them.
    if (block.transport.playing && position >= 0 && expectedPosition >= 0 && position != expectedPosition)
        blocksToTrace = blocksTracedAfterJump;
    // Moves on while stopped too: a block of 512 frames standing at 1000 predicts 1512, so
    // starting to play from 1000 counts as a jump.
    expectedPosition = position < 0 ? -1 : position + block.frames();
    if (blocksToTrace == 0)
        return;

    --blocksToTrace;
    // The values fill JumpTraceRecord by position and must keep the order of its fields.
    jumpBlocks.push({position, positionOf(facts.delayed.transport), facts.feed.deficit, facts.feed.waits,
                     clock.nowMicros(), block.frames(), facts.inputPeak,
                     dsp::peakAbs(facts.feed.stem(core::Lane::Snare).left),
                     Edges::of(facts.feed.stem(core::laneCount).left), Edges::of(block.main.left),
                     block.transport.playing, facts.delayed.transport.playing, facts.stemsOk, facts.stemRouting,
                     facts.delayed.jumpPending, facts.delayed.backward, facts.jumped});
}

// One event holds too few values for this line.
void KitProbe::traceHitPlaces()
{
    std::string line;
    core::appendTraceCode(line, hitPlacesTrace);
    const auto count = hitPlaces.drain([&](const HitPlace& hit) {
        core::appendStateValue(line, hit.lane);
        core::appendStateValue(line, hit.intoLoop);
    });
    // A line with nothing but its code would say nothing, so it is not written.
    if (count > 0)
        log::write(line);
}

void KitProbe::traceJumpBlocks()
{
    jumpBlocks.drain([this](const JumpTraceRecord& now) {
        // The step runs from the previous record's last sample to this one's first: 0.2 followed
        // by -0.3 gives 0.5. A block marked as jumped shows 0, as its signal is not expected to
        // join on.
        const auto step = [&](Edges JumpTraceRecord::*signal) {
            return now.jumped ? 0.0f : std::abs((now.*signal).first - (lastTraced.*signal).last);
        };
        // Waits and time are written as differences from the previous record; the time is 0 for
        // the first, which has none.
        log::trace(jumpBlockTrace,
                   {now.playing, now.delayedPlaying, now.stemsOk, now.stemRouting, now.jumpPending, now.backward,
                    now.jumped, now.position, now.delayedPosition, now.frames, now.inputPeak, now.snarePeak,
                    now.kitBus.peak, step(&JumpTraceRecord::kitBus), now.output.peak, step(&JumpTraceRecord::output),
                    now.deficit, now.waits - lastTraced.waits,
                    lastTraced.micros == 0 ? 0 : now.micros - lastTraced.micros});
        // Must follow the trace, which still needs the previous record.
        lastTraced = now;
    });
}

} // namespace bt6::diag
