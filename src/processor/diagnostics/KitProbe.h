#pragma once

#include "core/Clock.h"
#include "core/log/Trace.h"
#include "processor/block/Block.h"
#include "processor/transport/TransportDelayLine.h"

namespace bt6 {
class StemFeed;
}

namespace bt6::diag {

/// Evidence for clicks and missed hits in kit mode: where in the loop each hit fell, and the edges of the blocks that
/// follow a jump of the transport.
class KitProbe {
public:
    struct BlockFacts {
        const Block& block; ///< after the render
        const TransportSegment& delayed;
        StemFeed& feed;
        float inputPeak = 0.0f;
        bool stemsOk = false;
        bool stemRouting = false;
        bool jumped = false;
    };

    explicit KitProbe(const core::Clock& timeSource) : clock(timeSource) {}

    /// @name Audio thread.
    /// @{
    void noteHits(std::span<const engine::HitReport> hits, const engine::TransportSnapshot& transport) noexcept;
    void noteBlock(const BlockFacts& facts) noexcept;
    /// @}

    /// @name Message thread.
    /// @{
    void traceHitPlaces();
    void traceJumpBlocks();
    /// @}

    /// Any thread.
    core::PerLane<std::atomic<int>> hitCounts{};

private:
    struct HitPlace {
        int lane = 0;
        std::int64_t intoLoop = -1;
    };

    /// A click shows as a step from one block's last sample to the next one's first.
    struct Edges {
        float peak = 0.0f, first = 0.0f, last = 0.0f;

        static Edges of(std::span<const float> signal) noexcept;
    };

    struct JumpTraceRecord {
        std::int64_t position = -1, delayedPosition = -1, deficit = 0, waits = 0, micros = 0;
        int frames = 0;
        float inputPeak = 0.0f, snarePeak = 0.0f;
        Edges kitBus, output;
        bool playing = false, delayedPlaying = false, stemsOk = false, stemRouting = false;
        bool jumpPending = false, backward = false, jumped = false;
    };

    const core::Clock& clock;
    core::SpscRing<HitPlace, 64> hitPlaces;
    core::SpscRing<JumpTraceRecord, 512> jumpBlocks;
    std::int64_t expectedPosition = -1;
    int blocksToTrace = 0;
    JumpTraceRecord lastTraced; ///< message thread
};

} // namespace bt6::diag
