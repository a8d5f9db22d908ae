/*
 * Decides whether the worker's separator may use the GPU and records why. `run` finds the adapter,
 * takes the test locks and follows a plan built from the stored profile: use a bad verdict,
 * recheck a good one, test in full, or leave things untested. `measure` times the model through
 * `timedRun` and ends either in `verdictText`, which stores a result, or in `abandon`, which
 * stores none. An interim state is on disk while the GPU is being tried, so a process that dies
 * there leaves a trace for the next start.
 */
#include "models/stemworker/GpuGauntlet.h"

#include "models/Stems.h"
#include "models/selftest/SelfTestMeasures.h"
#include "models/separator/StemModel.h"
#include "platform/CpuTopology.h"

#include <cmath>
#include <cstdio>

namespace bt6::kitsense {

namespace {

using namespace std::chrono_literals;

constexpr int warmUpHops = 2;
constexpr int mostCheckThreads = 4;
constexpr double soakSeconds = 5.0;
constexpr int lockWaitMs = 250;

enum Outcome {
    noProfileFolder = 2,
    noAdapter = 3,
    untested = 4,
    abandoned = 5,
    recheckPassed = 7,
    recheckFailed = 8,
    storedBad = 9,
    testPassed = 10,
    testFailed = 11,
    cutShort = 12,
};

// Text beyond 159 characters is cut off.
std::string formatted(const char* format, auto... values)
{
    std::array<char, 160> text{};
    std::snprintf(text.data(), text.size(), format, values...);
    return text.data();
}

/// The busy figure when there is one, else the paced one.
int shareCountOf(const GpuProfile& profile) noexcept
{
    return gpuShareCount(profile.busy_ms > 0.0 ? profile.busy_ms : profile.gpu_ms, profile.stride_ms);
}

} // namespace

// Without a profile the old figures stay in place and `hasMeasurements` marks them as not
// applying. The outcome is written last, so a reader that sees it also sees figures at least as
// recent.
void SelfTestReport::store(int code, const GpuProfile* measured) noexcept
{
    hasMeasurements = measured != nullptr;
    verdictCode = measured != nullptr ? verdictCodeOf(measured->state) : 0;
    if (measured != nullptr) {
        gpuMs = measured->gpu_ms;
        cpuMs = measured->cpu_ms;
        strideMs = measured->stride_ms;
        gpuCpuMs = measured->gpu_cpu_ms;
        cpuCpuMs = measured->cpu_cpu_ms;
    }
    outcome = code;
}

void CpuBusyLoad::start()
{
    stop();
    // Must be set before the threads start, or they could find it false and end at once.
    running = true;
    const int count = std::max(platform::readCpuTopology().cores / 2, 1);
    for (int i = 0; i < count; ++i)
        threads.emplace_back([this] {
            // Being volatile, the variable keeps the compiler from removing the loop.
            volatile double sink = 1.0;
            while (running.load(std::memory_order_relaxed))
                for (int k = 0; k < 4096; ++k)
                    sink = sink * 1.0000001 + 1e-9;
        });
}

// Can be called repeatedly: once the threads are joined and cleared, a further call has nothing to
// wait for.
void CpuBusyLoad::stop() noexcept
{
    running = false;
    for (auto& thread : threads)
        thread.join();
    threads.clear();
}

void GpuGauntlet::resetStream()
{
    if (SeparatorStream* stream = w.model.stream())
        stream->reset();
}

void GpuGauntlet::run()
{
    w.gpu.forget();
    w.report.store(0, nullptr);
    w.model.setGpuOptions(w.backend);
    if (!w.profiles.usable())
        return w.report.store(noProfileFolder, nullptr);

    std::string error;
    const auto instance = gpu::VulkanInstance::create(w.backend.instance, error);
    const auto adapter = instance != nullptr ? instance->chooseAdapter() : std::nullopt;
    if (!adapter)
        return w.report.store(noAdapter, nullptr);
    // Without a name no verdict could be tied to the adapter, so the outcome stays 0.
    if (adapter->name.empty())
        return;
    w.profiles.setAdapter(adapter->name, adapter->driver);

    // One test at a time in the process, then on the machine; a waiting thread still hears that it must stop.
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::timed_mutex> gate;
    bool haveLock = false;
    int interrupted = 0;
    // Waits in slices of `lockWaitMs` so that a stop request is noticed between them. The process
    // gate comes first and is kept once owned while the machine lock is tried again. When patience
    // runs out the loop ends with `haveLock` false and nothing interrupted, and the plan is made
    // without the lock. The gate itself is held until `run` returns, after the machine lock has
    // been released.
    while (!haveLock && interrupted == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(w.lockPatienceMs))
            break;
        if (!gate.owns_lock())
            gate = GauntletGate::acquire(std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMs));
        if (gate.owns_lock())
            haveLock = w.profiles.lock(lockWaitMs);
        if (!haveLock && stopWanted())
            interrupted = w.abandonRequested ? abandoned : cutShort;
    }

    if (interrupted != 0) {
        w.report.store(interrupted, nullptr);
    } else {
        GpuProfile stored;
        const bool matching = w.profiles.read(stored) && w.profiles.matches(stored);
        const GauntletPlan plan = planGauntlet(haveLock, matching, matching ? stored.state : std::string());
        switch (plan.kind) {
        case GauntletKind::UseStoredBad:
            w.gpu.setState(static_cast<GpuState>(gpuStateOf(stored.state)));
            w.report.store(storedBad, &stored);
            break;
        case GauntletKind::NoTestNow: w.report.store(untested, nullptr); break;
        case GauntletKind::RecheckStored: recheck(stored, plan.text, haveLock); break;
        case GauntletKind::FullTest: {
            if (w.abandonRequested) {
                w.report.store(abandoned, nullptr);
                break;
            }
            // Taken before `measure` overwrites the file with the interim state. A test that was
            // cut short puts it back, so that it does not look like one that died. `measure`
            // returns false only in that case; a failed test returns true and keeps its verdict.
            const auto previous = w.profiles.text();
            if (!measure(plan.text)) {
                w.profiles.restore(previous);
                w.report.store(cutShort, nullptr);
            }
            break;
        }
        }
    }
    w.profiles.unlock();
}

// Tries the GPU briefly on the strength of a stored verdict. With the lock, the file holds the
// interim state during the check and gets the stored profile back on success. Without the lock the
// file is left alone, since another process may be using it.
void GpuGauntlet::recheck(const GpuProfile& stored, const std::string& interim, bool haveLock)
{
    if (haveLock) {
        GpuProfile marked = stored;
        marked.state = interim;
        w.profiles.write(marked);
    }
    std::string text;
    bool passed = w.model.initGpu(text);
    if (passed) {
        resetStream();
        passed = w.model.prepareGpuCheck(w.hopUnits, text);
    }
    resetStream();
    passed = passed && w.model.gpuDeviceHealthy();

    if (passed) {
        if (haveLock)
            w.profiles.write(stored);
        // The share count comes from the stored timings; a recheck measures none of its own.
        w.gpu.allow(shareCountOf(stored));
        w.gpu.setGpuWanted(w.active());
        return w.report.store(recheckPassed, &stored);
    }
    w.model.dropGpu();
    resetStream();
    w.gpu.setState(GpuState::Bad);
    if (haveLock) {
        GpuProfile suspect = stored;
        suspect.state = "suspect";
        w.profiles.write(suspect);
    } else {
        // Only noted here; `recordPendingSuspect` writes it once the lock can be had.
        w.profiles.markSuspect();
    }
    w.report.store(recheckFailed, &stored);
}

// Makes four timed runs: GPU under load, CPU alone, a paced GPU soak, and a paced GPU run under
// load whose output is compared with the CPU's. A false GPU run does not return at once, because
// it may mean either a stop request or a GPU that was given up; `stopWanted` tells the two apart.
bool GpuGauntlet::measure(const std::string& interim)
{
    record = w.profiles.fresh();
    record.null_db = -300.0;
    record.stride_ms = hopFrames() * 1000.0 / modelRate;
    record.state = interim;
    record.at = secondsSinceEpoch();
    w.profiles.write(record);

    SeparatorStream* stream = w.model.stream();
    if (stream == nullptr)
        return verdictText(1, "no model");
    std::string text;
    if (!w.model.initGpu(text))
        return verdictText(1, text);
    resetStream();
    if (!w.model.prepareGpuCheck(w.hopUnits, text)) {
        w.model.dropGpu();
        resetStream();
        return verdictText(2, text);
    }

    // Remembered before the cap is applied, so that both the normal end and `abandon` can bring
    // the worker's thread count back.
    rememberedThreads = w.model.cpuThreads();
    w.model.setCpuThreads(std::min(w.model.maxCpuThreads(), mostCheckThreads));
    ++gpuSelfTestsRunning;
    // Lowers the counter on every way out, including the early returns.
    struct Lowered {
        ~Lowered() { --gpuSelfTestsRunning; }
    } lowered;

    CpuBusyLoad load;
    double ignoredCpuMs = 0.0;
    load.start();
    const bool busyRan = timedRun(true, nullptr, record.busy_ms, ignoredCpuMs, -1, -1, false);
    load.stop();
    if (stopWanted())
        return abandon();

    resetStream();
    if (GpuPath* gpu = w.model.gpu())
        gpu->setActive(false);
    std::vector<float> cpuOutput, gpuOutput;
    // A CPU run can only fail by being cut short, so this needs no separate check.
    if (!timedRun(false, &cpuOutput, record.cpu_ms, record.cpu_cpu_ms, -1, -1, false))
        return abandon();

    // At a model rate of 44.1 kHz, hops of 1024 frames give 215.3, rounded up to 216. The small
    // subtraction keeps a rounding error from adding a hop to an exact quotient.
    const int soakHops = static_cast<int>(std::ceil(soakSeconds / (hopFrames() / modelRate) - 1e-9));
    double soakMs = 0.0, soakCpuMs = 0.0;
    const bool soaked = busyRan && timedRun(true, nullptr, soakMs, soakCpuMs, soakHops, 0, true);
    if (stopWanted())
        return abandon();

    load.start();
    const bool gpuRan = soaked && timedRun(true, &gpuOutput, record.gpu_ms, record.gpu_cpu_ms, -1, -1, true);
    load.stop();
    if (stopWanted())
        return abandon();

    const std::string reason = w.model.fallbackReason();
    const SeparatorConfig& shape = stream->configuration();
    const NullDepth parity = nullDepth(cpuOutput, gpuOutput, shape.sources, shape.channels);
    record.null_db = parity.worstDb;

    // The first failure decides: a run that broke off, then a mismatch, then speed. To pass on
    // speed the GPU must take at most 0.9 of the CPU's time or at most 0.6 of the stride. With a
    // stride of 23.2 ms and a CPU time of 10 ms, a GPU at 12 ms misses the first limit of 9 but
    // meets the second of 13.9.
    int code = 0;
    if (!gpuRan)
        code = 3;
    else if (!parity.pass)
        code = 4;
    else if (record.gpu_ms <= 0.0 || record.stride_ms <= 0.0)
        code = 5;
    else if (!((record.cpu_ms > 0.0 && record.gpu_ms <= 0.9 * record.cpu_ms) ||
               record.gpu_ms <= 0.6 * record.stride_ms))
        code = 5;

    resetStream();
    w.model.setCpuThreads(rememberedThreads);
    if (GpuPath* gpu = w.model.gpu())
        gpu->setActive(false);
    if (code != 0)
        w.model.dropGpu();
    else
        w.gpu.allow(shareCountOf(record));

    std::string detail;
    if (code == 3)
        detail = reason;
    else if (code == 4)
        detail = formatted("%.1f dB, %d frames", parity.worstDb, static_cast<int>(parity.frames));
    else if (code == 5)
        detail = formatted("gpu %.1f ms (cpu %.1f) vs cpu %.1f ms (cpu %.1f)", record.gpu_ms, record.gpu_cpu_ms,
                           record.cpu_ms, record.cpu_cpu_ms);
    return verdictText(code, detail.substr(0, 95));
}

// Turns a code into the stored state, for example code 4 into "bad:parity(-61.2 dB, 24576
// frames)". Codes outside 0 to 5 become "bad:?". The result is true even for a bad verdict, as it
// says that the test reached one.
bool GpuGauntlet::verdictText(int code, const std::string& detail)
{
    static constexpr const char* words[] = {"good",       "bad:init",   "bad:canary", "bad:run",
                                            "bad:parity", "bad:slower", "bad:?"};
    record.state = words[code >= 0 && code <= 5 ? code : 6];
    if (code != 0 && !detail.empty())
        record.state += "(" + detail.substr(0, 80) + ")";
    record.at = secondsSinceEpoch();
    w.profiles.write(record);
    if (code != 0)
        w.gpu.setState(static_cast<GpuState>(gpuStateOf(record.state)));
    else
        w.gpu.setGpuWanted(w.active());
    w.report.store(code != 0 ? testFailed : testPassed, &record);
    return true;
}

// Negative counts select the defaults, while 0 is taken literally, as the soak does for its
// warm-up. A run that is cut short leaves `ms` and `cpuMs` untouched; one in which the GPU was
// given up fills them and still returns false.
bool GpuGauntlet::timedRun(bool useGpu, std::vector<float>* output, double& ms, double& cpuMs, int warmUp, int measured,
                           bool paced)
{
    resetStream();
    GpuPath* gpu = w.model.gpu();
    if (gpu != nullptr)
        gpu->setActive(useGpu && gpu->hasBackend());
    const TimedRunPlan plan{.hopFrames = hopFrames(),
                            .warmUpBlocks = warmUp < 0 ? warmUpHops : warmUp,
                            .measuredBlocks = measured < 0 ? measuredHops() : measured,
                            .strideSeconds = paced ? std::optional(hopFrames() / modelRate) : std::nullopt};
    const auto result = kitsense::timedRun(w.model, plan, output, [this] { return stopWanted(); });
    if (!result)
        return false;
    ms = result->wallMs;
    cpuMs = result->cpuMs;
    return !useGpu || w.model.usesGpu();
}

// The lower bound of 1 keeps the thread count valid whatever was remembered. Nothing is stored
// here; `run` restores the previous profile text.
bool GpuGauntlet::abandon()
{
    w.model.dropGpu();
    resetStream();
    w.model.setCpuThreads(std::max(rememberedThreads, 1));
    return false;
}

} // namespace bt6::kitsense
