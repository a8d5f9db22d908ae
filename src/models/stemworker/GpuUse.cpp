/*
 * Decides hop by hop whether one worker's separator runs on the GPU, which workers share through
 * the process-wide `gpuSlotsTaken`. `forget` and `allow` bracket a self-test; `setGpuWanted` then
 * takes a slot and switches the GPU on. While streaming, `checkGpuFault` ends GPU use after a
 * reported failure, and `noteHopTiming` demotes a GPU that proves slow. A demoted worker comes
 * back through `retryGpu`, which opens a probation that `probationStep` counts down while
 * `noteHopTiming` supplies its load samples.
 */
#include "models/stemworker/GpuUse.h"

#include "models/separator/StemModel.h"

#include <cmath>

namespace bt6::kitsense {

namespace {

constexpr int gpuPath = 4;
/// Probation hops are sampled once this many units have run, when the device has settled.
constexpr int probationSettleUnits = 8;
constexpr double probationMeanLimit = 0.75;
// Replaces a load that is negative or not finite, so that the sum of the samples stays finite.
constexpr double unusableLoad = 1000.0;

} // namespace

GpuUse::GpuUse(StemModel& stemModel, std::function<void(bool mark)> suspect)
    : model(stemModel), recordSuspect(std::move(suspect))
{}

// The slot count outlives the worker, so a slot kept here would be lost to the others.
GpuUse::~GpuUse()
{
    giveBackSlot();
}

void GpuUse::forget()
{
    giveBackSlot();
    gpuInUse = false;
    gpuAvailable = faultHandled = isDemoted = signalSeen = false;
    activeRun = 0;
    lastLoadRatio = 0.0;
    probationRemaining = 0;
    probationActive = probationFailed = false;
    gpuState = GpuState::Undecided;
}

void GpuUse::allow(int slots) noexcept
{
    gpuAvailable = true;
    limit = std::clamp(slots, 1, 8);
}

// Succeeds at once when a slot is already held. A failed exchange reloads `taken`, so the limit is
// tested against the fresh count: with a limit of 2 and a count of 1, the worker that loses the
// race reads 2 and gets nothing.
bool GpuUse::takeSlot() noexcept
{
    if (slotHeld)
        return true;
    int taken = gpuSlotsTaken.load();
    while (taken < limit)
        if (gpuSlotsTaken.compare_exchange_weak(taken, taken + 1))
            return slotHeld = true;
    return false;
}

// Can be called repeatedly, since `slotHeld` keeps one slot from being subtracted twice.
void GpuUse::giveBackSlot() noexcept
{
    if (slotHeld)
        --gpuSlotsTaken;
    slotHeld = false;
}

int GpuUse::cpuLevel()
{
    SeparatorStream* stream = model.stream();
    return stream != nullptr ? static_cast<int>(stream->executor().level()) : 0;
}

void GpuUse::updatePath()
{
    path = gpuInUse ? gpuPath : cpuLevel();
}

void GpuUse::restartTiming() noexcept
{
    slowness.reset();
    activeRun = 0;
}

void GpuUse::setGpuWanted(bool want)
{
    GpuPath* gpu = model.gpu();
    if (!gpuAvailable || gpu == nullptr || !gpu->deviceHealthy())
        return;
    // A demotion outranks the wish: it holds until `retryGpu`, `forgiveDemotion` or `forget`
    // clears it.
    if (want && isDemoted) {
        giveBackSlot();
        gpu->setActive(false);
        gpuInUse = false;
        updatePath();
        return;
    }
    if (want)
        takeSlot();
    else
        giveBackSlot();
    // Without a slot this switches the GPU off even when it is wanted.
    gpu->setActive(slotHeld);
    gpuInUse = gpu->active() && gpu->hasBackend();
    restartTiming();
    probationRemaining = 0;
    if (want) {
        // Repeated refusals count once, because the state is still `NoSlot` from the first.
        if (!gpuInUse && gpuState != GpuState::NoSlot)
            ++count.denied;
        gpuState = gpuInUse ? GpuState::InUse : GpuState::NoSlot;
    }
    updatePath();
}

bool GpuUse::checkGpuFault()
{
    recordSuspect(false);
    if (!gpuInUse || faultHandled)
        return false;
    const GpuPath* gpu = model.gpu();
    if (gpu == nullptr || gpu->fallbackReason().empty())
        return false;
    const std::string& reason = gpu->fallbackReason();

    faultHandled = true;
    gpuInUse = false;
    // Keeps `setGpuWanted` and `retryGpu` from using the GPU until `allow` is called again.
    gpuAvailable = false;
    giveBackSlot();
    if (reason.starts_with("canary"))
        ++count.canaryFaults;
    else if (reason.find("screen") != std::string::npos)
        ++count.screenFaults;
    else
        ++count.otherFaults;
    gpuState = GpuState::Fault;
    updatePath();
    // The next start tests the GPU afresh.
    recordSuspect(true);
    return true;
}

bool GpuUse::noteHopTiming(double load, double hopSeconds, bool canaryRan, bool silent)
{
    lastLoadRatio = load;
    activeRun = silent ? 0 : std::min(activeRun + 1, longestActiveRun);

    if (gpuInUse && probationRemaining > 0 && probationActive) {
        if (gpuSelfTestsRunning > 0) {
            probationFailed = true;
        } else if (!canaryRan && progressBefore >= probationSettleUnits) {
            double sample = load;
            // NaN would slip past the `load >= 1.0` test below, so it has to be caught here.
            if (!std::isfinite(load) || load < 0.0) {
                sample = unusableLoad;
                probationFailed = true;
            }
            // One hop at or over real time fails the probation, however low the mean is.
            if (load >= 1.0)
                probationFailed = true;
            probationLoadSum += sample;
            ++probationSamples;
        }
    }

    if (!gpuInUse || !model.usesGpu())
        return false;
    if (gpuSelfTestsRunning > 0) {
        slowness.reset();
        return false;
    }
    // The tests before `add` keep silent hops and canary hops out of the slowness window.
    if (silent || canaryRan || !slowness.add(load, hopSeconds))
        return false;
    demote();
    ++count.demotions;
    return true;
}

void GpuUse::demote()
{
    if (GpuPath* gpu = model.gpu())
        gpu->setActive(false);
    gpuInUse = false;
    isDemoted = true;
    // A retry needs signal that arrives after the demotion, followed by a long silence.
    signalSeen = false;
    giveBackSlot();
    gpuState = GpuState::Demoted;
    updatePath();
}

// Unlike `demote`, this leaves `signalSeen` alone, so signal noted during the probation still
// counts towards the next retry.
void GpuUse::endProbation(std::atomic<int>& counter)
{
    probationRemaining = 0;
    if (GpuPath* gpu = model.gpu())
        gpu->setActive(false);
    gpuInUse = false;
    isDemoted = true;
    giveBackSlot();
    gpuState = GpuState::Demoted;
    updatePath();
    ++counter;
}

void GpuUse::probationStep(bool silent, int hopUnits)
{
    if (!gpuInUse) {
        probationRemaining = 0;
        return;
    }
    if (probationRemaining <= 0)
        return;
    if (!silent)
        return endProbation(count.probationsAbandoned);
    if (probationActive && probationFailed)
        return endProbation(count.probationsFailed);

    // At least one unit is counted per hop, so the probation is sure to run out.
    const int units = std::max(hopUnits, 1);
    // `noteHopTiming` compares this earlier value with the settling time. With hops of 5 units it
    // goes 0, 5, 10, so the third hop is the first to reach 8.
    progressBefore = probationProgress;
    probationProgress += units;
    probationRemaining -= units;
    if (probationRemaining > 0)
        return;
    probationRemaining = 0;
    // A probation without samples fails, which also avoids dividing by zero. Loads of 0.6 and 0.8
    // average 0.7 and pass; 0.7 and 0.9 average 0.8 and fail.
    const bool passed = !probationActive || (!probationFailed && probationSamples > 0 &&
                                             probationLoadSum / probationSamples <= probationMeanLimit);
    if (!passed)
        return endProbation(count.probationsFailed);
    // The CPU's context is from before the GPU took over again; should the GPU fail, the CPU starts afresh.
    if (SeparatorStream* stream = model.stream())
        stream->network().forgetCpuContext();
}

bool GpuUse::retryGpu(int silentUnits)
{
    if (!isDemoted || !signalSeen || silentUnits < retrySilentUnits)
        return false;
    // Cleared before the checks, so a refused retry is not repeated on each further silent hop but
    // waits for new signal.
    signalSeen = false;
    if (!gpuAvailable || !model.gpuDeviceHealthy() || !takeSlot())
        return false;

    GpuPath* gpu = model.gpu();
    if (gpu == nullptr || !gpu->deviceHealthy()) {
        giveBackSlot();
        return false;
    }
    // The stream state is reset and the history upload requested before the GPU is made active
    // again.
    gpu->resetStreamState();
    gpu->requestHistoryUpload();
    gpu->setActive(true);
    gpuInUse = model.usesGpu();
    isDemoted = false;
    slowness.reset();
    probationRemaining = probationUnits;
    probationActive = true;
    probationFailed = false;
    probationProgress = progressBefore = probationSamples = 0;
    probationLoadSum = 0.0;
    activeRun = 0;
    gpuState = GpuState::InUse;
    path = gpuPath;
    ++count.retries;
    return true;
}

} // namespace bt6::kitsense
