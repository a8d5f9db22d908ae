#pragma once

#include "core/Clock.h"
#include "core/threads/SpscRing.h"
#include "params/InputMode.h"

#include <atomic>

#include <optional>

namespace bt6::diag {

/// The stages of a block, in order.
enum class BlockPhase : std::size_t { Input, Parameters, Transport, Engine, Capture, Output, Tracing };
inline constexpr std::size_t blockPhaseCount = 7;

/// About a second of blocks. A load is the time taken, in percent of the block's duration.
struct BlockWindowStats {
    std::int64_t blocks = 0;
    std::int64_t blocksOverHalf = 0;
    std::int64_t blocksOverFull = 0;
    std::int64_t overruns = 0; ///< blocks over full load since the instance was made
    std::int64_t worstBlockNumber = 0;
    int largestBlockSize = 0;
    int worstBlockSize = 0;
    params::InputMode inputMode = params::InputMode::Live;
    bool playing = false;
    double sampleRate = 0.0;
    double averageLoad = 0.0;
    double worstLoad = 0.0;
    double largestInterval = 0.0; ///< from one block's start to the next, in percent of the first one's duration
    std::array<double, blockPhaseCount> worstPhaseMicros{};
};

/// Times every block and sums the times up for the log. Audio thread.
class BlockTimer {
public:
    struct Block {
        std::int64_t number = 0;
        int frames = 0;
        double sampleRate = 0.0;
        bool playing = false;
        params::InputMode inputMode = params::InputMode::Live;
    };

    explicit BlockTimer(const core::Clock& timeSource) : clock(timeSource) {}

    /// Has the window published at the end of the next block.
    void requestFlush() noexcept { flushRequested = true; }

    void beginBlock() noexcept;
    /// When the current block began, by the clock handed in; the block's other stages take this reading rather than
    /// the clock's again.
    std::int64_t blockStartMicros() const noexcept { return blockStart; }
    /// Does nothing outside a block.
    void enterPhase(BlockPhase next) noexcept;
    /// The clock's latest reading: when the current phase began, or after `endBlock`, when the block ended. The stages
    /// that want the time take this rather than reading the clock again.
    std::int64_t latestMicros() const noexcept { return phaseStart; }
    /// Books time that was spent inside the engine's phase to the capture for the track map.
    void noteCaptureTime(std::int64_t micros) noexcept;
    /// A window ends after a second of audio, and when the transport starts or stops.
    void endBlock(const Block& block) noexcept;

    /// Message thread.
    core::SpscRing<BlockWindowStats, 16> windows;
    /// Any thread. The longest that a timed block took, in milliseconds, since the instance was made.
    std::atomic<float> longestBlockMs{0.0f};
    std::atomic<std::int64_t> droppedWindows{0};

private:
    std::int64_t& timeIn(BlockPhase which) noexcept { return phaseMicros[static_cast<std::size_t>(which)]; }
    void addToWindow(const Block& block, double load) noexcept;
    void publish(const Block& block) noexcept;

    const core::Clock& clock;
    std::optional<BlockPhase> phase;
    std::int64_t blockStart = 0, phaseStart = 0, previousBlockStart = 0;
    double previousDurationMicros = 0.0;
    std::array<std::int64_t, blockPhaseCount> phaseMicros{};

    BlockWindowStats window;
    double loadSum = 0.0;
    std::int64_t windowFrames = 0, overruns = 0;
    bool flushRequested = false, wasPlaying = false;
};

} // namespace bt6::diag
