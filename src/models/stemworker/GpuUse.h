#pragma once

#include "models/selftest/SlownessWindow.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace bt6::kitsense {

class StemModel;

/// Workers of the process that hold a GPU slot.
inline std::atomic<int> gpuSlotsTaken{0};
/// GPU self-tests running in the process. While one runs, no worker judges its GPU's speed.
inline std::atomic<int> gpuSelfTestsRunning{0};

/// What the processor shows of a worker's GPU.
enum class GpuState : int {
    Undecided = 0,
    InUse = 1,   ///< A slot was taken, or a retry started.
    Slower = 2,  ///< The verdict says the GPU is slower.
    Parity = 3,  ///< The verdict says its output differs.
    Bad = 4,     ///< Any other bad verdict, or a failed recheck.
    Fault = 5,   ///< The GPU failed while streaming.
    NoSlot = 6,  ///< Wanted, but other workers hold every slot.
    Demoted = 8, ///< Too slow in practice, or a probation failed or was cut short.
};

/// For diagnostics.
/// Any thread.
struct GpuCounters {
    std::atomic<std::uint64_t> canaryFaults{0};
    std::atomic<std::uint64_t> screenFaults{0};
    std::atomic<std::uint64_t> otherFaults{0};
    std::atomic<std::uint64_t> denied{0};
    std::atomic<int> demotions{0};
    std::atomic<int> retries{0};
    std::atomic<int> probationsAbandoned{0};
    std::atomic<int> probationsFailed{0};
};

/// Whether a stem worker's separator runs on the GPU, hop by hop: the GPU is shared by the process's workers
/// through a count of slots, given up when the worker rests, when the separator reports a fault or when it turns
/// out too slow, and tried again on probation after a long silence.
///
/// Worker thread (stem worker). The processor reads `state`, `computePath` and the counters.
class GpuUse {
public:
    /// `recordSuspect(mark)` stores a "suspect" verdict that waits, when it can; `mark` first makes one wait.
    GpuUse(StemModel& model, std::function<void(bool mark)> recordSuspect);
    ~GpuUse();
    GpuUse(const GpuUse&) = delete;
    GpuUse& operator=(const GpuUse&) = delete;

    /// Before a self-test: no slot, no GPU, nothing decided.
    void forget();
    /// After a self-test that allows the GPU, sharing it among at most `limit` workers.
    void allow(int limit) noexcept;

    /// Takes or gives back a slot, and switches the separator's GPU on or off with it.
    void setGpuWanted(bool want);
    /// At the top of every streaming step. True when the loop's silence accounting is to start again.
    bool checkGpuFault();
    /// After every model call of a hop. True when the GPU was given up and the silence accounting starts again.
    bool noteHopTiming(double loadRatio, double hopSeconds, bool canaryRan, bool silent);
    /// For every hop taken, before its silence is accounted.
    void probationStep(bool silent, int hopUnits);
    /// When a hop is skipped for long silence. True when a retry started and the silent hops are to run again.
    bool retryGpu(int silentUnits);
    /// A hop with signal arrived.
    void noteSignal() noexcept { signalSeen = true; }
    /// After a pause in the model's calls, its first hops are not judged with the ones before.
    void restartTiming() noexcept;
    void giveBackSlot() noexcept;

    bool inUse() const noexcept { return gpuInUse; }
    bool available() const noexcept { return gpuAvailable; }
    /// Clears a demotion, as a jump in the stream does.
    void forgiveDemotion() noexcept { isDemoted = false; }
    /// The slot, its limit and the probation. Tests read them; nothing in the product needs them.
    bool holdsSlot() const noexcept { return slotHeld; }
    int slotLimit() const noexcept { return limit; }
    bool probationRunning() const noexcept { return probationRemaining > 0; }

    GpuState state() const noexcept { return gpuState; }
    void setState(GpuState next) noexcept { gpuState = next; }
    /// 4 on the GPU, else the CPU kernels' level.
    int computePath() const noexcept { return path; }
    const GpuCounters& counters() const noexcept { return count; }

    static constexpr int retrySilentUnits = 400;
    static constexpr int probationUnits = 62;
    static constexpr int longestActiveRun = 86;

private:
    bool takeSlot() noexcept;
    int cpuLevel();
    void updatePath();
    void endProbation(std::atomic<int>& counter);
    void demote();

    StemModel& model;
    std::function<void(bool)> recordSuspect;

    std::atomic<bool> gpuInUse{false};
    bool gpuAvailable = false;
    bool slotHeld = false;
    std::atomic<int> limit{1};
    bool faultHandled = false;
    bool isDemoted = false;
    bool signalSeen = false;
    int activeRun = 0;
    double lastLoadRatio = 0.0;

    int probationRemaining = 0;
    bool probationActive = false;
    bool probationFailed = false;
    int probationProgress = 0;
    int progressBefore = 0;
    int probationSamples = 0;
    double probationLoadSum = 0.0;
    SlownessWindow slowness{true};

    std::atomic<GpuState> gpuState{GpuState::Undecided};
    std::atomic<int> path{0};
    GpuCounters count;
};

} // namespace bt6::kitsense
