#pragma once

#include <atomic>
#include <cstdint>

namespace bt6::kitsense {

enum class LoadState : std::uint32_t { Idle = 0, Loading = 1, Ready = 2, Failed = 3 };

/// What the last finished load brought.
enum class ModelKind : int { None = 0, ShuffledSet = 1, PlainSet = 2, OnsetNetOnly = 3, Failed = 4 };

/// Running totals of one engine. Any thread may read them.
struct KitSenseCounters {
    using Count = std::atomic<std::uint64_t>;

    Count acceptedBlocks;
    Count timelineJumps;
    Count horizonUpdates;
    Count audioSideRuns;
    Count workerRuns;
    Count busyMicros;
    Count inferenceStarts;
    Count inferenceStops;

    Count eventsPushed;
    Count lateDrops;  ///< Too far behind the horizon.
    Count lateClamps; ///< Moved up to the horizon, or started late by the consumer.
    Count staleDrops; ///< Too far behind the consumer's block.
    Count queueOverflows;
    Count runnerOverflows;
    Count enqueueOverruns;
    Count resultOverflows;

    Count primesDone;
    Count primesSkipped;
    Count decidedEvents;
    Count suppressedCandidates;
    Count slotOverflows;

    /// A whole-track analysis with such losses is incomplete.
    bool analysisIncomplete() const noexcept
    {
        return staleDrops + queueOverflows + runnerOverflows + primesSkipped + slotOverflows != 0;
    }
};

} // namespace bt6::kitsense
