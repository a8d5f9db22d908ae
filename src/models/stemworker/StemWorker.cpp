/*
 * Runs stem separation on a background thread, between rings that the host side fills and empties.
 * ensureRunning prepares the rings and the state and starts threadMain, which loads the weights,
 * tests the GPU, warms up and then streams. Configuring, starting and stopping hold workerLock,
 * which is recursive because configure and ensureRunning call stopWorker; the host-side calls take
 * none of the locks here. The state in link ties the threads together: input is refused unless it
 * is Running. The functions in stoplaw destroy a worker on another thread and count those still
 * being destroyed.
 */
#include "models/stemworker/StemWorker.h"

#include "core/log/Log.h"
#include "core/threads/DetachableWorker.h"
#include "models/stemworker/StreamLoop.h"
#include "platform/System.h"
#include "platform/ThreadTuning.h"

#include <cstdlib>
#include <mutex>
#include <utility>

namespace bt6::kitsense {

namespace {

using namespace std::chrono_literals;

constexpr int defaultHostBlock = 512;
constexpr int leastRingFrames = 176400;
constexpr int stopTimeoutMs = 250;

constexpr std::uint16_t traceNoRingMemory = 0x0B02;
constexpr std::uint16_t traceStopTimedOut = 0x0B03;
constexpr std::uint16_t traceStopEndedLate = 0x0B04;

int ringFramesFor(double hostRate, int hostBlock) noexcept
{
    constexpr int blocksPerRing = 64;
    constexpr int slackPerBlock = 8;
    // At the model's rate, a block of up to 2748 frames keeps the minimum, as (2748 + 8) * 64 =
    // 176384; 2749 frames give 176448 and enlarge the ring.
    return std::max((framesAtModelRate(hostBlock, hostRate) + slackPerBlock) * blocksPerRing, leastRingFrames);
}

/// Polls every 0.2 ms; false when the time ran out first.
template <class Condition>
bool pollUntil(int timeoutMs, const Condition& condition) noexcept
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(200us);
    }
    return true;
}

} // namespace

Rsc6::Rsc6(bool shortHop, std::vector<std::string> modelFolders, const core::Clock& timeSource)
    : geometry(shortHop), folders(std::move(modelFolders)), clock(timeSource), model(std::make_unique<StemModel>()),
      profiles(std::make_unique<GpuProfileStore>(std::string(), std::string(), geometry.units)),
      gpu(*model, [this](bool mark) {
          // Looks up profiles at call time, because runSelfTest later puts another store in place
          // of the one made here.
          if (mark)
              profiles->markSuspect();
          profiles->recordPendingSuspect();
      })
{
    allocateRings(leastRingFrames);
    publishLatency(defaultHostBlock);
}

Rsc6::~Rsc6() = default;

/// Room to compute one hop while the last is played, on top of the separator's own delay.
int Rsc6::primingFramesFor(int hostBlock) const noexcept
{
    return geometry.frames + std::max(geometry.frames, framesAtModelRate(hostBlock, link.hostRate)) +
           HopGeometry::separatorDelay;
}

void Rsc6::publishLatency(int hostBlock) noexcept
{
    const double rate = link.hostRate;
    const int frames = primingFramesFor(hostBlock);
    link.primingFrames = frames;
    // Priming is counted at the model's rate but latency in host samples: at twice the model's
    // rate, 3000 primed frames become 6000 samples, to which the conversion's own delay is added.
    link.latencySamples = needsResampling(rate)
                              ? static_cast<int>(std::llround(port.conversionDelay(rate) + frames * rate / modelRate))
                              : frames;
}

void Rsc6::allocateRings(int capacityFrames)
{
    link.input.allocate(capacityFrames);
    for (StemRing& ring : link.stems)
        ring.allocate(capacityFrames);
}

bool Rsc6::configure(double hostRate, int hostBlock)
{
    const std::scoped_lock lock(workerLock);
    const double rate = hostRate > 1.0 ? hostRate : modelRate;
    const int capacity = ringFramesFor(rate, hostBlock);

    // A starting or running worker is kept only if the rings, the priming and the port still fit
    // the new settings; a rate that differs by up to 1 Hz is then simply noted.
    const bool undisturbed = (isStarting() || isRunning()) && std::abs(rate - link.hostRate) <= 1.0 &&
                             needsResampling(rate) == needsResampling(link.hostRate) &&
                             primingFramesFor(hostBlock) == link.primingFrames && capacity <= link.input.capacity() &&
                             hostBlock <= port.preparedBlock();
    if (undisturbed) {
        link.hostRate = rate;
        return false;
    }

    if (stopWorker(stopTimeoutMs, true)) {
        pendingCapacity = 0;
        allocateRings(capacity);
    } else {
        // A thread that has not ended may still use the rings, so only the largest size asked for
        // is noted, and ensureRunning allocates it once the stop is complete.
        pendingCapacity = std::max(pendingCapacity, capacity);
    }
    link.hostRate = rate;
    port.prepare(rate, hostBlock);
    publishLatency(hostBlock);
    return true;
}

bool Rsc6::ensureRunning()
{
    const std::scoped_lock lock(workerLock);
    if (isStarting() || isRunning())
        return true;
    // Also clears up after a worker that failed. While an old thread is still there, no second one
    // is started.
    if (!stopWorker(stopTimeoutMs, true))
        return false;
    if (pendingCapacity > 0)
        allocateRings(std::exchange(pendingCapacity, 0));

    {
        const std::scoped_lock statusGuard(statusLock);
        status.clear();
    }
    link.stats.loadPerMille = link.stats.peakLoadPerMille = link.stats.processedHops = 0;
    struggle = {};
    link.clearRings();
    if (!commitRings())
        return fail(Failure::NoRingMemory);

    phase = StemWorkerPhase::LoadingWeights;
    // Set before the thread starts, as stream goes to Running only from Starting; set afterwards,
    // it could overwrite what the thread has already reported.
    link.state = StemWorkerState::Starting;
    stopTimedOut = false;
    try {
        thread.start("Brontal 6 Worker", [this] { threadMain(); });
    } catch (const std::system_error&) {
        return fail(Failure::NoThread);
    }
    return true;
}

bool Rsc6::commitRings()
{
    if (link.input.commit() && std::ranges::all_of(link.stems, &StemRing::commit))
        return true;
    log::trace(traceNoRingMemory, {(1 + separatedCount) * link.input.bytes()});
    return false;
}

bool Rsc6::stopWorker(int timeoutMs, bool logTimeout)
{
    const std::scoped_lock lock(workerLock);
    // Without a mark no earlier stop is pending, so this call sends the request and may wait.
    // While a mark is set, later calls just look whether the thread has gone.
    if (!stopPendingSinceMs) {
        ++stops;
        becomeIdleUnlessFailed();
        thread.requestStop();
        if (!pollUntil(timeoutMs, [this] { return !thread.isRunning(); })) {
            stopTimedOut = true;
            stopPendingSinceMs = clock.nowMillis();
            if (logTimeout)
                log::trace(traceStopTimedOut, {timeoutMs, phase.load()});
            return false;
        }
    } else if (thread.isRunning()) {
        return false;
    } else if (const double sinceMs = *std::exchange(stopPendingSinceMs, std::nullopt); logTimeout) {
        // The exchange in the condition clears the mark even when nothing is logged. The figure
        // counts from the timeout, not from the request: a mark of 1000 ms found over at 1380 ms
        // logs 380.
        log::trace(traceStopEndedLate, {std::llround(clock.nowMillis() - sinceMs)});
    }

    thread.stop();
    phase = StemWorkerPhase::None;
    // Resync requests that the old thread did not get to are settled here, since the next start
    // clears the rings anyway.
    link.servedGeneration = link.streamGeneration.load();
    link.stats.dropoutsSincePoll = 0;
    model->unload();
    return true;
}

void Rsc6::becomeIdleUnlessFailed() noexcept
{
    // Starting must be tried first: if the thread turns it into Running between the two attempts,
    // the second still catches that. Failed matches neither and stays.
    for (auto expected : {StemWorkerState::Starting, StemWorkerState::Running})
        link.state.compare_exchange_strong(expected, StemWorkerState::Idle);
}

void Rsc6::setActive(bool on) noexcept
{
    if (!link.active.exchange(on) && on)
        thread.wake();
}

int Rsc6::pollDropouts() noexcept
{
    const int dropouts = link.stats.dropoutsSincePoll.exchange(0);
    const bool overloaded = loadRatio() >= 1.0 && link.stats.processedHops > 0;
    if (dropouts > 0 && struggle.noteDropouts(overloaded, std::llround(clock.nowMillis())))
        ++link.stats.struggleEvents;
    return dropouts;
}

WipedBytes Rsc6::takeKitSensePayload()
{
    // workerLock keeps a start or stop out, and modelLock keeps threadMain from unloading the
    // model while its payload is taken.
    const std::scoped_lock lock(workerLock, modelLock);
    return isRunning() ? model->takePayload() : WipedBytes{};
}

std::string Rsc6::statusText() const
{
    const std::scoped_lock lock(statusLock);
    return status;
}

bool Rsc6::fail(Failure failure, const std::string& detail)
{
    {
        const std::scoped_lock lock(statusLock);
        // Written before the state, so that whoever sees Failed finds the text already there.
        status = "error " + std::to_string(static_cast<int>(failure)) + detail;
    }
    link.state = StemWorkerState::Failed;
    return false;
}

// Loading and unloading the model free hundreds of megabytes of buffers, and each start is on a new thread. Kept by
// the heap for reuse, they would add to the process's memory at every restart; so both give them back.
void Rsc6::threadMain()
{
    platform::flushDenormalsToZero();
    platform::raiseThreadPriority();

    try {
        if (loadWeights() && !thread.stopRequested())
            stream();
    } catch (const std::bad_alloc&) {
        fail(Failure::LoadFailed);
    }

    // Reached after a stop, a failed load and a failed allocation alike, so the model is unloaded
    // on each of these ways out.
    phase = StemWorkerPhase::Unloading;
    gpu.giveBackSlot();
    {
        const std::scoped_lock lock(modelLock);
        model->unload();
    }
    platform::returnFreedMemory();
}

void Rsc6::stream()
{
    StreamLoop loop(geometry, link, *model, gpu, thread, clock);
    runSelfTest();
    if (thread.stopRequested())
        return;
    phase = StemWorkerPhase::WarmUp;
    loop.warmUp();
    platform::returnFreedMemory();

    // A stop may have come in meanwhile.
    auto starting = StemWorkerState::Starting;
    // Until this succeeds pushInput refuses all input, so the warm-up does not meet host audio. It
    // fails once the state has left Starting, and the loop is then skipped.
    if (link.state.compare_exchange_strong(starting, StemWorkerState::Running)) {
        phase = StemWorkerPhase::Streaming;
        loop.run();
    }
}

void Rsc6::setGpuProfile(std::string folder, std::string programVersion)
{
    const std::scoped_lock lock(workerLock);
    gpuFolder = std::move(folder);
    gpuVersion = std::move(programVersion);
}

void Rsc6::runSelfTest()
{
    phase = StemWorkerPhase::GpuSelfTest;
    profiles = std::make_unique<GpuProfileStore>(gpuFolder, gpuVersion, geometry.units);
    GauntletWorker worker{.model = *model,
                          .gpu = gpu,
                          .profiles = *profiles,
                          .report = selfTestReport,
                          .hopUnits = geometry.units,
                          .exitRequested = [this] { return thread.stopRequested(); },
                          .abandonRequested = abandonSelfTest,
                          .active = [this] { return link.active.load(); },
                          .backend = gpuOptions};
    GpuGauntlet(worker).run();
}

bool Rsc6::loadWeights()
{
    const std::string path = findWeightsFile(folders);
    if (path.empty())
        return fail(Failure::NoWeights);

    if (!model->load(path, WeightKeys::fromSettings())) {
        const int number = modelErrorNumber(model->lastError());
        return fail(Failure::LoadFailed, number != 0 ? " (E" + std::to_string(number) + ")" : "");
    }
    // The published latency was worked out with this constant before the weights were read, so a
    // model with another delay would put the stems out of line with it.
    if (model->stream()->configuration().delaySamples() != HopGeometry::separatorDelay)
        return fail(Failure::WrongDelay);
    return true;
}

bool Rsc6::pushInput(const float* left, const float* right, int count, bool countDropout) noexcept
{
    if (!isRunning())
        return false;
    ++link.stats.pushCalls;
    const bool taken = count <= 0 || port.push(left, right, count);
    if (!taken && countDropout)
        link.stats.countDropout();
    if (taken)
        link.stats.pushedFrames += static_cast<std::uint64_t>(std::max(count, 0));
    return taken;
}

template <class Attempt>
bool Rsc6::retryWhileRunning(int timeoutMs, const Attempt& attempt) noexcept
{
    thread.wake();
    bool succeeded = false;
    // Ends the wait early when the worker stops running, which is why success is kept apart from
    // the poll's own result.
    pollUntil(timeoutMs, [&] {
        succeeded = link.openToHost() && attempt();
        return succeeded || !isRunning();
    });
    return succeeded;
}

bool Rsc6::pushInputWaiting(const float* left, const float* right, int count, int timeoutMs) noexcept
{
    // Passes false for countDropout, since a full ring is expected here and each retry would count
    // as another dropout.
    return retryWhileRunning(timeoutMs, [&] { return pushInput(left, right, count, false); });
}

int Rsc6::availableOutput() const noexcept
{
    return link.openToHost() ? port.available() : 0;
}

bool Rsc6::waitForOutput(int count, int timeoutMs) noexcept
{
    return retryWhileRunning(timeoutMs, [&] { return port.available() >= count; });
}

int Rsc6::readStems(int firstStem, std::span<const StemTarget> targets, int count) noexcept
{
    link.stats.readCalls += targets.size();
    const bool readable = link.openToHost() && firstStem >= 0 && firstStem < separatedCount;
    const int stemsRead = readable ? port.read(firstStem, targets, count) : 0;
    link.stats.readFrames += static_cast<std::uint64_t>(stemsRead) * static_cast<std::uint64_t>(std::max(count, 0));
    // If three of seven targets were read, targets 3 to 6 are zeroed here, so that the caller does
    // not play what its buffers held before; null channels are passed over.
    for (const StemTarget& unread : targets.subspan(stemsRead))
        for (float* channel : {unread.left, unread.right})
            if (channel != nullptr)
                std::fill_n(channel, count, 0.0f);
    return stemsRead;
}

bool Rsc6::readStem(int stem, const StemTarget& target, int count) noexcept
{
    return readStems(stem, {&target, 1}, count) == 1;
}

int Rsc6::readAllStems(std::span<const StemTarget, separatedCount> targets, int count) noexcept
{
    return readStems(0, targets, count);
}

bool Rsc6::discardStems(int count) noexcept
{
    return link.openToHost() && port.discard(count);
}

int Rsc6::takePreRoll(int count) noexcept
{
    // With 300 samples of silence left, a count of 512 takes 300 and the next call 0. The count
    // must not be negative, as std::clamp needs its bounds in order.
    const int taken = std::clamp(link.preRollRemaining.load(), 0, count);
    link.preRollRemaining -= taken;
    return taken;
}

void Rsc6::requestResync(bool forgetHistory) noexcept
{
    // The new stream starts here on the host side, so that input pushed before the worker gets round to it is kept.
    port.restart();
    link.resyncInputMark = link.input.writePosition();
    // Only set here, not cleared, so a later request that keeps the history does not cancel an
    // earlier one that drops it.
    if (forgetHistory)
        link.flushHistory = true;
    // Raised after the mark and the flag, so that a worker that notices the new generation finds
    // both in place.
    ++link.streamGeneration;
    thread.wake();
}

namespace stoplaw {

namespace {

/// How long the process's exit waits for the workers handed off before it.
constexpr int exitWaitMs = 1000;

std::atomic<int> handOffs{0};
std::atomic<int> handOffsUnderWay{0};

// The graphics driver and its compiler free their globals as the process exits. A handed-off worker may still be in
// them then, so the exit first gives those workers a moment to end. Registered at the first hand-off, after the
// driver has loaded, the wait runs before the driver's own teardown.
void awaitHandOffsAtExit()
{
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit([] { awaitHandOffs(exitWaitMs); }); });
}

} // namespace

bool handOff(std::unique_ptr<Rsc6> worker)
{
    if (!worker)
        return true;

    awaitHandOffsAtExit();
    // Counted before the start, because the task may finish and count down before start returns.
    ++handOffsUnderWay;
    // The task owns the worker, and takes it along when it is destroyed on its own thread.
    using worker::DetachableWorker;
    const bool started = DetachableWorker().start(
        "bt6-t40", DetachableWorker::Priority::Normal,
        [doomed = std::shared_ptr<Rsc6>(std::move(worker))](worker::StopSignal&) mutable {
            // Destruction comes before the count goes down, so a count of zero means that the
            // workers are gone, not just on their way.
            doomed.reset();
            --handOffsUnderWay;
        },
        1);
    handOffs += started;
    if (!started)
        --handOffsUnderWay;
    return started;
}

bool awaitHandOffs(int timeoutMs) noexcept
{
    return pollUntil(timeoutMs, [] { return handOffsUnderWay.load() == 0; });
}

int handOffCount() noexcept
{
    return handOffs;
}

} // namespace stoplaw

} // namespace bt6::kitsense
