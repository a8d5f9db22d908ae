#include "processor/kit/KitSupervisor.h"

#include "core/log/Log.h"
#include "processor/block/OfflineWait.h"

namespace bt6 {

using engine::PipelineState;
using kitsense::LoadState;

namespace {

constexpr double dropoutPollIntervalMs = 2000.0;
constexpr std::uint16_t kitSenseLoadedTrace = 0x0532;

} // namespace

void KitSupervisor::prepare(const std::function<void()>& onStemsSwitched)
{
    auto& worker = *path.feed.worker();
    worker.setActive(context.isKitInputMode() || path.feed.onHold);
    if (const auto status = kitMapStatus(); status.kitMode && !status.standaloneIdle)
        worker.ensureRunning();
    if (context.isKitInputMode() && isBeforeBounce())
        awaitWorkerStart(worker);

    updateStemLatencyClaim();
    // The host reads the latency once it has prepared, and no play of its own goes on across a prepare that starts
    // afresh (the one after a reset while the host plays does not come here): stems that only the play before it kept
    // leave now, and not during the next one.
    if (const bool wanted = stemsReadyForKit(true); wanted != ready)
        switchStems(wanted, onStemsSwitched);
    context.engine.setKitInference(ready && context.isKitInputMode());
}

// A host may bounce on its message thread, where no block can wait for the timer to take the stems in: the worker's
// start, which its own thread brings about, is waited for here, so that the stems come in with the prepare that
// reports them. The wait runs on the message thread, so it is timed by the real clock, which no caller must move,
// and it gives up as a bounce's block does once the start has made no step for the offline time-out.
void KitSupervisor::awaitWorkerStart(kitsense::Rsc6& worker)
{
    if (!worker.isStarting())
        return;
    worker.setAbandonSelfTest(true);
    waitOffline(
        core::systemClock(), [&] { return worker.isStarting(); }, [&] { return worker.currentPhase(); });
    worker.setAbandonSelfTest(false);
}

bool KitSupervisor::isBeforeBounce() const
{
    return context.plugin.isNonRealtime() && !context.host.isStandalone();
}

void KitSupervisor::poll(const std::function<void()>& onStemsSwitched)
{
    auto* const worker = path.feed.worker();
    if (!worker)
        return;

    handOverKitSense(*worker);
    tendWorker(*worker);
    watchForOverload(*worker);
    reportOfflineTimeouts();

    updateStemLatencyClaim();
    if (const bool wanted = stemsReadyForKit(); wanted != ready)
        switchStems(wanted, onStemsSwitched);
    if (const bool inference = ready && context.isKitInputMode(); inference != context.engine.kitInferenceActive())
        context.engine.setKitInference(inference);
    path.modelsLoaded = payloadHanded && !awaitingKitSense;
}

// The hit detector's model travels inside the separator's weights.
void KitSupervisor::handOverKitSense(kitsense::Rsc6& worker)
{
    auto& kitSense = context.engine.kitSense();
    if (!worker.isRunning()) {
        payloadHanded = false;
    } else if (!payloadHanded && kitSense.status() != LoadState::Loading) {
        payloadHanded = awaitingKitSense = true;
        if (auto payload = worker.takeKitSensePayload(); !payload.empty())
            kitSense.startLoader(std::move(payload), "mem-" + std::to_string(worker.loadIdentity()));
    }

    if (awaitingKitSense && kitSense.status() != LoadState::Loading) {
        awaitingKitSense = false;
        log::trace(kitSenseLoadedTrace, {kitSense.modelKind(), kitSense.errorCode()});
    }
}

void KitSupervisor::tendWorker(kitsense::Rsc6& worker)
{
    if (const double now = context.clock.nowMillis(); now - lastDropoutPollMs > dropoutPollIntervalMs) {
        lastDropoutPollMs = now;
        worker.pollDropouts();
    }
    if (kitMapStatus().needsStems() && worker.state() == kitsense::StemWorkerState::Idle)
        worker.ensureRunning();
    worker.setActive(context.isKitInputMode() || path.feed.onHold || path.status().state == PipelineState::HandingBack);
}

void KitSupervisor::watchForOverload(const kitsense::Rsc6& worker)
{
    const auto& status = path.status();
    const double now = context.clock.nowMillis();
    const double elapsedMs = now - std::exchange(lastWatchMs, now);
    const bool underran = std::exchange(seenUnderruns, path.feed.underruns.load()) != seenUnderruns;

    if (!context.isKitInputMode() || context.isRenderingOffline()) {
        behindLatch = {};
        behind = false;
        warmUpUnderrunMs = 0.0;
        return;
    }

    if (status.state != PipelineState::WarmingUp || path.feed.onHold)
        warmUpUnderrunMs = 0.0;
    else if (underran)
        warmUpUnderrunMs += elapsedMs;

    missingStems.push(now, status.settledFramesWithoutStems, status.settledFrames);
    behind = behindLatch.update(now, engine::isOverloaded(path.feed.onHold ? 0.0 : worker.loadRatio(),
                                                          missingStems.ratio(context.usableSampleRate()),
                                                          warmUpUnderrunMs / 1000.0));
}

// A bounce that went on without the stems, or with them but without the hit model, sounds unlike one that had them,
// so the log says so at once. The stems come in with the prepare, so a wait for the models may give up with the stems
// already in the signal path.
void KitSupervisor::reportOfflineTimeouts()
{
    const auto& status = path.status();
    const std::int64_t timeouts = status.offlineTimeouts;
    const std::int64_t timeoutsWithStems = status.offlineTimeoutsWithStems;
    if (std::exchange(seenOfflineTimeouts, timeouts) == timeouts)
        return;
    const bool withStems = std::exchange(seenOfflineTimeoutsWithStems, timeoutsWithStems) != timeoutsWithStems;
    const std::string stoodStill = std::to_string(static_cast<int>(offlineTimeoutMs / 1000.0)) + " s.";
    if (withStems)
        log::write("An offline render in kit mode went on with the separated stems but without the kit's hit model: "
                   "each lane finds its hits in its own stem until the model has loaded, which made no progress for " +
                   stoodStill);
    else
        log::write("An offline render in kit mode went on without the separated stems: the stem models made no "
                   "progress for " + stoodStill);
}

// The latency changes with the answer, so it turns only where that is not heard: on while the output is silent, though
// never within a bounce that began without the stems, and off once the lanes have been handed back and the output has
// faded out, or the host has stopped. A host keeps the latency that it compensated at the start of its play, so a play
// that began without the stems goes back to where a straight play puts it, and one that began with them keeps them
// until the stop.
bool KitSupervisor::stemsReadyForKit(bool atPrepare) const
{
    const auto& status = path.status();
    if (!path.feed.worker()->isRunning())
        return false;
    // A bounce's first block may bring another mode, which waits for no stems: they come in at the bounce's prepare,
    // or, from a worker that starts after it, before the first block, which on the message thread cannot wait for them.
    const bool beforeBounce = (atPrepare || !status.blockSincePrepare) && isBeforeBounce();
    if (!ready)
        return context.isKitInputMode() && !status.bouncingWithoutStems &&
               (status.outputSilent || status.waitingOffline || beforeBounce);
    return context.isKitInputMode() || status.state == PipelineState::HandingBack ||
           (context.engine.hostPlays() && !status.outputSilent);
}

void KitSupervisor::switchStems(bool on, const std::function<void()>& onSwitched)
{
    ready = on;
    if (on)
        context.engine.setKitInference(true);
    updateStemLatencyClaim();
    onSwitched();

    // A host may answer the new latency by waiting for its audio thread, which must then not be waiting for us.
    if (on && path.status().waitingOffline)
        path.separating = true;
    latency.refresh();
    path.separating = on;
}

bool KitSupervisor::updateStemLatencyClaim()
{
    const auto& status = path.status();
    const bool mayClaim = !context.engine.hostPlays() && !status.waitingOffline && !status.bouncingWithoutStems;
    latencyClaimed = kitMapStatus().needsStems() && (latencyClaimed || mayClaim);

    const int before = latency.stemLatency();
    latency.setStemLatency(ready || latencyClaimed ? path.feed.latency() : 0);
    path.stemsInLatency = latency.stemLatency() > 0;
    return latency.stemLatency() != before;
}

engine::KitMapStatus KitSupervisor::kitMapStatus() const
{
    const auto* const worker = path.feed.worker();
    if (!worker)
        return {.kitMode = context.isKitInputMode()};

    return {.workerPresent = true,
            .kitMode = context.isKitInputMode(),
            .standaloneIdle = context.host.isStandalone() && !filePlayer.status().hasFile &&
                              !(isFileLoading && isFileLoading()) && !path.inputSeen && !path.feed.onHold,
            .workerFailed = worker->isFailed(),
            .workerRunning = worker->isRunning(),
            .workerStarting = worker->isStartPending(),
            .stemsReady = ready,
            .pipelineSettled = path.status().settled,
            .behindWhileLive = behind && !context.isRenderingOffline()};
}

bool KitSupervisor::isKitPreparing() const
{
    const auto status = kitMapStatus();
    if (!status.needsStems())
        return false;
    if (!status.workerRunning)
        return status.workerStarting;
    return !status.behindWhileLive && !(status.stemsReady && status.pipelineSettled);
}

} // namespace bt6
