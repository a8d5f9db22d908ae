/*
 * Splits each block's time among its phases and gathers the blocks into windows, which go through
 * a ring to the reader. A block runs from `beginBlock` through phase changes to `endBlock`; the
 * engaged `phase` marks it as open, so stray calls outside it change nothing. Window sums restart
 * at each publication, while the overrun count runs on.
 */
#include "processor/diagnostics/BlockTimer.h"

#include <algorithm>

namespace bt6::diag {

void BlockTimer::beginBlock() noexcept
{
    blockStart = phaseStart = clock.nowMicros();
    phase = BlockPhase::Input;
    phaseMicros = {};
}

void BlockTimer::enterPhase(BlockPhase next) noexcept
{
    if (!phase)
        return;
    const auto now = clock.nowMicros();
    timeIn(*phase) += now - std::exchange(phaseStart, now);
    phase = next;
}

void BlockTimer::noteCaptureTime(std::int64_t micros) noexcept
{
    // The engine's time is booked only when its phase is left, so an earlier call moves nothing.
    // With 300 µs booked, a note of 500 moves 300, and the total stays the same.
    const auto moved = std::clamp<std::int64_t>(micros, 0, timeIn(BlockPhase::Engine));
    timeIn(BlockPhase::Engine) -= moved;
    timeIn(BlockPhase::Capture) += moved;
}

void BlockTimer::endBlock(const Block& block) noexcept
{
    if (!phase)
        return;
    // Re-entering the current phase books its remainder and leaves `phaseStart` at the block's
    // end, which the sums below rely on.
    enterPhase(*phase);
    phase.reset();

    const double durationMicros =
        block.frames > 0 && block.sampleRate > 0.0 ? block.frames * 1e6 / block.sampleRate : 0.0;
    const auto percentOf = [](std::int64_t micros, double whole) {
        return whole > 0.0 ? static_cast<double>(micros) * 100.0 / whole : 0.0;
    };
    // Before the first block the previous duration is 0, so its interval counts as 0.
    window.largestInterval =
        std::max(window.largestInterval, percentOf(blockStart - previousBlockStart, previousDurationMicros));
    previousBlockStart = blockStart;
    previousDurationMicros = durationMicros;
    if (const auto tookMs = static_cast<float>(phaseStart - blockStart) / 1000.0f; tookMs > longestBlockMs.load())
        longestBlockMs.store(tookMs);
    addToWindow(block, percentOf(phaseStart - blockStart, durationMicros));

    // At 48000 Hz, blocks of 512 frames fill a window with the 94th.
    if (flushRequested || block.playing != wasPlaying ||
        static_cast<double>(windowFrames) >= std::max(block.sampleRate, 1.0))
        publish(block);
    flushRequested = false;
    wasPlaying = block.playing;
}

void BlockTimer::addToWindow(const Block& block, double load) noexcept
{
    ++window.blocks;
    window.blocksOverHalf += load > 50.0;
    window.blocksOverFull += load > 100.0;
    overruns += load > 100.0;
    window.largestBlockSize = std::max(window.largestBlockSize, block.frames);
    loadSum += load;
    windowFrames += std::max(block.frames, 0);

    // The first block is taken even at a load of 0.
    if (window.blocks == 1 || load > window.worstLoad) {
        window.worstLoad = load;
        window.worstBlockNumber = block.number;
        window.worstBlockSize = block.frames;
        std::ranges::copy(phaseMicros, window.worstPhaseMicros.begin());
    }
}

void BlockTimer::publish(const Block& block) noexcept
{
    window.overruns = overruns;
    window.inputMode = block.inputMode;
    window.playing = block.playing;
    window.sampleRate = block.sampleRate;
    window.averageLoad = loadSum / static_cast<double>(window.blocks);
    if (!windows.push(window))
        ++droppedWindows;

    window = {};
    loadSum = 0.0;
    windowFrames = 0;
}

} // namespace bt6::diag
