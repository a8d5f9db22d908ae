#pragma once

#include "core/Clock.h"
#include "core/threads/Worker.h"
#include "models/WipedVector.h"
#include "models/stemworker/GpuGauntlet.h"
#include "models/stemworker/HostPort.h"
#include "models/stemworker/ModelFolder.h"
#include "models/stemworker/StruggleDetector.h"

#include <mutex>
#include <optional>

namespace bt6::kitsense {

class StemModel;

/// `Rsc6` is the stem-separation worker: it splits a mixed kit into the six lanes' stems and a seventh output, on a
/// thread of its own. What is pushed comes out exactly `latencySamples()` later.
///
/// The message thread controls it. The "host side" feeds and reads it: the audio thread, or a render or analysis
/// thread, one at a time and never during `configure`. The host side neither locks nor allocates.
/// Destruction waits for the thread without limit; see `stoplaw::handOff`.
class Rsc6 {
public:
    explicit Rsc6(bool shortHop, std::vector<std::string> modelFolders = modelFolderCandidates(),
                  const core::Clock& timeSource = core::systemClock());
    ~Rsc6();

    // Message thread.

    /// True when the worker had to be stopped or prepared afresh; it then needs `ensureRunning`.
    bool configure(double hostRate, int hostBlock);
    /// Starts the thread unless it is starting or running. It loads the weights, then runs or fails.
    bool ensureRunning();
    /// True when no thread is left. Only the first call of a stop waits; the thread is never killed.
    bool stopWorker(int timeoutMs, bool logTimeout);
    /// An inactive worker sleeps until someone waits for it.
    void setActive(bool on) noexcept;
    /// Dropouts since the last poll. Raises `stats().struggleEvents` when the machine cannot keep up.
    int pollDropouts() noexcept;
    /// The model for `KitSenseEngine::startLoader`; empty unless running, and once taken.
    WipedBytes takeKitSensePayload();
    /// Before the first start: where the GPU verdicts are kept, and the program version that they are for.
    /// Without them the separator stays on the CPU.
    void setGpuProfile(std::string folder, std::string programVersion);
    /// Before the first start: how the GPU is found (tests inject a software device).
    void setGpuOptions(gpu::BackendOptions options) { gpuOptions = std::move(options); }
    /// Set while an offline render waits for the worker: a GPU self-test then gives up.
    void setAbandonSelfTest(bool abandon) noexcept { abandonSelfTest = abandon; }

    // Any thread.

    StemWorkerState state() const noexcept { return link.state; }
    bool isStarting() const noexcept { return state() == StemWorkerState::Starting; }
    bool isRunning() const noexcept { return state() == StemWorkerState::Running; }
    bool isFailed() const noexcept { return state() == StemWorkerState::Failed; }
    /// What its thread is busy with.
    StemWorkerPhase currentPhase() const noexcept { return phase; }
    bool isResyncing() const noexcept { return link.resyncing(); }
    /// Rises with every resync request.
    int generation() const noexcept { return link.streamGeneration; }
    /// A stop timed out, and no start has followed.
    bool stopIncomplete() const noexcept { return stopTimedOut; }
    /// Starting, or idle after a stop that timed out: the owner's next start is still to come.
    bool isStartPending() const noexcept
    {
        return isStarting() || (state() == StemWorkerState::Idle && stopIncomplete());
    }
    /// Starts at 1 and rises with every stop, so with every restart.
    std::uint64_t stopCount() const noexcept { return stops; }
    /// Names the weights for the hand-over to kit-sense. A worker only ever has one set.
    static constexpr std::uint64_t loadIdentity() noexcept { return 1; }

    double hostRate() const noexcept { return link.hostRate; }
    int latencySamples() const noexcept { return link.latencySamples; }
    double hopSeconds() const noexcept { return geometry.seconds(); }
    double loadRatio() const noexcept { return link.stats.loadPerMille / 1000.0; }
    double peakLoadRatio() const noexcept { return link.stats.peakLoadPerMille / 1000.0; }
    const StemWorkerStats& stats() const noexcept { return link.stats; }
    const SelfTestReport& selfTest() const noexcept { return selfTestReport; }
    GpuState gpuState() const noexcept { return gpu.state(); }
    /// Not the audio thread. Empty, or "error " and a number, such as "error 608 (E7020)".
    std::string statusText() const;

    // Host side. Everything fails while the worker is not running, and all but a push while it is resyncing.

    /// A null `right` repeats the left; a null `left` is silence. A block that does not fit is dropped whole.
    /// Taken while a resync waits: it is the start of the new stream, and its stems come after the primed silence.
    bool pushInput(const float* left, const float* right, int count, bool countDropout) noexcept;
    bool pushInputWaiting(const float* left, const float* right, int count, int timeoutMs) noexcept;
    /// Host samples that every stem can deliver.
    int availableOutput() const noexcept;
    bool waitForOutput(int count, int timeoutMs) noexcept;
    /// Stems are in lane order. A target that cannot be read is left silent. The kit path reads all seven at once.
    bool readStem(int stem, const StemTarget& target, int count) noexcept;
    /// Stops at the first stem that cannot be read, and returns how many were.
    int readAllStems(std::span<const StemTarget, separatedCount> targets, int count) noexcept;
    /// Drops `count` samples of every stem at a small part of the cost of reading them. False when it cannot, such as
    /// when not every stem holds them, and nothing is dropped; reading them then drops them.
    bool discardStems(int count) noexcept;
    /// For a reader that came up short.
    void countDropout() noexcept { link.stats.countDropout(); }

    /// Samples of silence still to be read before the audio of this stream begins.
    int preRollRemaining() const noexcept { return link.preRollRemaining; }
    /// After reading `count` samples: counts the pre-roll down, and returns how many of them belonged to it.
    int takePreRoll(int count) noexcept;

    /// Empties the rings and starts the stream again at its full latency. The model hears its recent input once more
    /// unless told to forget it, as it should be after a jump. From another thread only while the host side rests.
    void requestResync(bool forgetHistory) noexcept;

private:
    enum class Failure {
        WrongDelay = 604,
        NoWeights = 605,
        LoadFailed = 608,
        NoThread = 610,
        NoRingMemory = 612,
    };

    int primingFramesFor(int hostBlock) const noexcept;
    void publishLatency(int hostBlock) noexcept;
    void allocateRings(int capacityFrames);
    bool commitRings();
    void becomeIdleUnlessFailed() noexcept;
    bool fail(Failure failure, const std::string& detail = {});
    void threadMain();
    bool loadWeights();
    void runSelfTest();
    void stream();
    int readStems(int firstStem, std::span<const StemTarget> targets, int count) noexcept;
    template <class Attempt>
    bool retryWhileRunning(int timeoutMs, const Attempt& attempt) noexcept;

    const HopGeometry geometry;
    const std::vector<std::string> folders;
    const core::Clock& clock;
    StemLink link;
    HostPort port{link};
    StruggleDetector struggle;
    std::atomic<StemWorkerPhase> phase{StemWorkerPhase::None};

    std::recursive_mutex workerLock;
    int pendingCapacity = 0;                  ///< For rings that a thread was still using.
    std::optional<double> stopPendingSinceMs; ///< Set while a thread that was told to stop is still there.
    std::atomic<bool> stopTimedOut{false};
    std::atomic<std::uint64_t> stops{1};

    mutable std::mutex statusLock;
    std::string status;

    std::mutex modelLock;
    std::unique_ptr<StemModel> model;
    std::string gpuFolder;
    std::string gpuVersion;
    gpu::BackendOptions gpuOptions;
    std::unique_ptr<GpuProfileStore> profiles;
    GpuUse gpu;
    SelfTestReport selfTestReport;
    std::atomic<bool> abandonSelfTest{false};
    core::Worker thread;
};

namespace stoplaw {

/// Destroys a worker on a thread of its own, so that the caller never waits for it.
/// False when there was no thread to be had; the worker has then been destroyed here.
bool handOff(std::unique_ptr<Rsc6> worker);

/// In the whole process.
int handOffCount() noexcept;

/// Not the audio thread. Waits until every worker handed off so far has been destroyed; false when the time ran out.
/// The process's exit waits so, a second at most.
bool awaitHandOffs(int timeoutMs) noexcept;

} // namespace stoplaw

} // namespace bt6::kitsense
