#pragma once

#include "core/log/Trace.h"
#include "processor/ProcessorContext.h"

namespace bt6::diag {

enum class RenderKind : std::uint8_t { Main, Ara, Refused, Bypassed };

/// A line of the log that the audio thread leaves for the message thread to word.
struct BlockTraceRecord {
    std::uint16_t code = 0;
    TraceArgs values;
    std::array<char, 128> note{};
};

/// While the user has the log switched on, records a summary of each second of audio, the state of every lane and
/// stack slot with it, and what became of each hit. Audio thread, unless stated.
class BlockTracer {
public:
    struct BlockFacts {
        RenderKind kind = RenderKind::Main;
        bool playing = false;
        std::int64_t position = -1;
        int latency = 0;
    };

    explicit BlockTracer(ProcessorContext& shared) : context(shared) {}

    void traceInputBlock(engine::ConstStereoSpan input) noexcept;
    void noteHits(std::size_t count) noexcept { sums.hits += count; }
    void traceOutputBlock(engine::ConstStereoSpan output, const BlockFacts& facts) noexcept;

    /// @name Any thread.
    /// @{
    std::atomic<bool> enabled{false};
    std::atomic<std::int64_t> tracedBlocks{0};
    std::atomic<std::int64_t> lastFinishedBlock{0};
    std::atomic<std::int64_t> droppedRecords{0};
    std::atomic<std::int64_t> lostEvents{0};
    /// @}

    /// Message thread.
    core::SpscRing<BlockTraceRecord, 128> records;

private:
    struct Sums {
        float inputPeak = 0.0f;
        float outputPeak = 0.0f;
        std::int64_t frames = 0;
        std::int64_t nonFinite = 0;
        std::size_t hits = 0;
    };

    void push(std::uint16_t code, TraceArgs values, const TraceArgs& more, std::string_view note = {}) noexcept;
    void collectLaneTrace(const TraceArgs& head, engine::TriggerChain& chain, bool withState) noexcept;

    ProcessorContext& context;
    Sums sums;
    bool tracing = false;
    bool wasPlaying = false;
};

/// Calls `visit(lane, slot, chain)` for every trigger chain; a lane's own has slot -1.
void forEachChain(engine::DrumEngine& drums, const auto& visit) noexcept
{
    for (int lane = 0; lane < core::laneCount; ++lane) {
        visit(lane, -1, drums.lane(lane).chain);
        drums.lane(lane).stack.forEachChain(
            [&](int slot, engine::SlotChain& owner) { visit(lane, slot, owner.chain); });
    }
}

/// The same for the chains that can play: a lane's own and the stack slots that have an instrument. Audio thread.
void forEachPlayingChain(engine::DrumEngine& drums, const auto& visit) noexcept
{
    for (int lane = 0; lane < core::laneCount; ++lane) {
        visit(lane, -1, drums.lane(lane).chain);
        for (engine::SlotChain* owner : drums.lane(lane).stack.active())
            visit(lane, owner->slot(), owner->chain);
    }
}

} // namespace bt6::diag
