#pragma once

#include "models/gpu/VulkanBackend.h"
#include "models/stemworker/GpuProfileStore.h"
#include "models/stemworker/GpuUse.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace bt6::kitsense {

class StemModel;

/// What the self-test found, for diagnostics.
/// Any thread.
struct SelfTestReport {
    /// 0 not run or no adapter name, 2 no profile folder or version, 3 no Vulkan loader or no usable adapter,
    /// 4 untested (the machine's test lock stayed elsewhere), 5 abandoned, 7 a stored "good" confirmed, 8 a stored
    /// "good" whose check failed, 9 a stored bad verdict used, 10 a full test passed, 11 a full test failed, 12 the
    /// thread had to end first.
    std::atomic<int> outcome{0};
    std::atomic<int> verdictCode{0}; ///< Of the stored verdict, by `verdictCodeOf`.
    std::atomic<bool> hasMeasurements{false};
    std::atomic<double> gpuMs{0.0}, cpuMs{0.0}, strideMs{0.0}, gpuCpuMs{0.0}, cpuCpuMs{0.0};

    void store(int code, const GpuProfile* measured) noexcept;
};

/// The stem worker as its self-test sees it.
struct GauntletWorker {
    StemModel& model;
    GpuUse& gpu;
    GpuProfileStore& profiles;
    SelfTestReport& report;
    int hopUnits = 1;
    std::function<bool()> exitRequested;
    const std::atomic<bool>& abandonRequested;
    /// The worker's active flag, which becomes the GPU wish when the GPU is allowed.
    std::function<bool()> active;
    /// How the adapter and the back-end are found.
    gpu::BackendOptions backend;
    /// How long to wait for the machine's test lock before going on without it.
    int lockPatienceMs = 30'000;
};

/// Spins threads on half the machine's cores, so that the GPU is timed as it serves a busy machine.
class CpuBusyLoad {
public:
    void start();
    void stop() noexcept;
    ~CpuBusyLoad() { stop(); }

private:
    std::atomic<bool> running{false};
    std::vector<std::thread> threads;
};

/// Decides once per start of a stem worker whether its separator may use the GPU: a verdict stored for this
/// program, adapter, driver and hop width is used (a good one after a quick check); otherwise the GPU is tested
/// against the CPU for agreement and speed under load, and the verdict stored. Tests of all processes run one at a
/// time. A test that dies leaves "pending" behind, and the one after it runs under "bad:interrupted".
///
/// Worker thread (stem worker).
class GpuGauntlet {
public:
    explicit GpuGauntlet(GauntletWorker& worker) : w(worker) {}

    /// Leaves the GPU allowed or not, and the report filled. Never fails.
    void run();
    /// The full test, under the interim state `interim`; false when cut short.
    bool measure(const std::string& interim);
    /// Stores the verdict of `code` (0 good, 1 init, 2 canary, 3 run, 4 parity, 5 slower) with its detail.
    bool verdictText(int code, const std::string& detail);
    /// `hops` of -1 take the usual counts. False when cut short, or when the GPU was asked for and given up.
    bool timedRun(bool useGpu, std::vector<float>* output, double& ms, double& cpuMs, int warmUpHops, int measuredHops,
                  bool paced);
    /// Back to the CPU as the worker had it. Always false.
    bool abandon();

private:
    bool stopWanted() const { return w.exitRequested() || w.abandonRequested.load(); }
    int measuredHops() const noexcept { return w.hopUnits == 1 ? 24 : 6; }
    int hopFrames() const noexcept { return w.hopUnits * 1024; }
    void recheck(const GpuProfile& stored, const std::string& interim, bool haveLock);
    void resetStream();

    GauntletWorker& w;
    GpuProfile record;
    int rememberedThreads = 1;
};

} // namespace bt6::kitsense
