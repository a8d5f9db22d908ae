#pragma once

#include "models/Stems.h"
#include "models/stemworker/StemRing.h"

#include <cstdint>

namespace bt6::kitsense {

enum class StemWorkerState : int { Idle = 0, Starting = 1, Running = 2, Failed = 3 };

/// What the worker thread is doing.
enum class StemWorkerPhase : int {
    None = 0,
    LoadingWeights = 1,
    GpuSelfTest = 2,
    WarmUp = 3,
    Streaming = 4,
    Unloading = 5
};

/// How much audio the worker takes at a time. The short hop has less latency; the long one costs less.
struct HopGeometry {
    static constexpr int unitFrames = 1024;
    static constexpr int historyFrames = 35840;
    /// What every model's output must lag its input by, at most.
    static constexpr int separatorDelay = 8192;

    explicit constexpr HopGeometry(bool shortHop) noexcept
        : units(shortHop ? 1 : 5), frames(units * unitFrames), warmUpRuns(shortHop ? 16 : 4),
          historyHops(historyFrames / frames)
    {}

    double seconds() const noexcept { return frames / modelRate; }

    int units;
    int frames;
    int warmUpRuns;
    int historyHops;
};

/// Figures for diagnostics and notices.
/// Any thread.
struct StemWorkerStats {
    std::atomic<int> loadPerMille; ///< Smoothed time to compute a hop, over the hop's duration.
    std::atomic<int> peakLoadPerMille;
    std::atomic<int> processedHops;
    std::atomic<int> outputHops; ///< Since the rings were last cleared.
    std::atomic<int> dropoutsSincePoll;
    std::atomic<int> dropoutTotal;
    std::atomic<int> struggleEvents;
    std::atomic<int> threadsInUse;
    std::atomic<int> threadLimit;
    std::atomic<int> computePath; ///< 4 on the GPU, else the CPU's `KernelLevel`.
    std::atomic<bool> longSilence;

    std::atomic<std::uint64_t> silentHopsSkipped;
    std::atomic<std::uint64_t> modelCalls;
    std::atomic<std::uint64_t> replayCalls;
    std::atomic<std::uint64_t> pushCalls;
    std::atomic<std::uint64_t> pushedFrames; ///< host frames taken
    std::atomic<std::uint64_t> readCalls;
    std::atomic<std::uint64_t> readFrames; ///< host frames read, of all stems together
    std::atomic<std::uint64_t> idleSleeps;
    std::atomic<std::uint64_t> historyFlushes;
    std::atomic<std::uint64_t> resyncs;

    void countDropout() noexcept
    {
        ++dropoutsSincePoll;
        ++dropoutTotal;
    }
};

/// All that the host side and the worker thread share. The rings hold 44.1 kHz audio.
struct StemLink {
    StemRing input;
    std::array<StemRing, separatedCount> stems; ///< In lane order.

    std::atomic<StemWorkerState> state{StemWorkerState::Idle};
    std::atomic<bool> active{true};

    /// The host side raises the first to ask for a fresh start, and keeps off the rings until the worker has
    /// answered by raising the second to match.
    std::atomic<int> streamGeneration{0};
    std::atomic<int> servedGeneration{0};
    std::atomic<bool> flushHistory{false};
    /// The input ring's write position at the latest request: what was pushed after it belongs to the new stream.
    std::atomic<int> resyncInputMark{0};
    /// Raised whenever the host side must start its rate conversion afresh.
    std::atomic<int> resamplerGeneration{0};

    std::atomic<double> hostRate{modelRate};
    std::atomic<int> primingFrames{0};  ///< The silence that a stream starts with, at 44.1 kHz.
    std::atomic<int> latencySamples{0}; ///< That silence and the converters' delays, at the host's rate.
    std::atomic<int> preRollRemaining{0};

    StemWorkerStats stats;

    bool resyncing() const noexcept { return streamGeneration != servedGeneration; }
    bool openToHost() const noexcept { return state == StemWorkerState::Running && !resyncing(); }

    /// Only while the host side keeps off the rings.
    void clearRings() noexcept
    {
        input.clear();
        for (StemRing& ring : stems)
            ring.clear();
        stats.outputHops = 0;
        ++resamplerGeneration;
    }

    /// The worker's part of a resync, while the host side keeps off the stem rings. The host side has started its
    /// rate conversion afresh and marked the input ring when it asked; the input it pushed since then is kept.
    void clearForResync() noexcept
    {
        input.consumeUntil(resyncInputMark);
        for (StemRing& ring : stems)
            ring.clear();
        stats.outputHops = 0;
    }
};

} // namespace bt6::kitsense
