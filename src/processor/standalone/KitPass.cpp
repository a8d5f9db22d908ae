/*
 * Takes a kit pass from a tick on the session's side to the pool's thread and back. The phase lies
 * in two members: no `job` means idle, `job` with awaitingWorkerSinceMs means waiting for the
 * worker, and `job` alone means that the pass is running. A tick begins the pass and starts it
 * once the worker is ready, run separates and analyses, and finish, posted back under the lock,
 * commits the lanes, records a problem or drops the result.
 */
#include "processor/standalone/KitPass.h"

#include "core/Utf8.h"
#include "dsp/math/Decibels.h"
#include "dsp/math/UnitRange.h"
#include "map/finish/FinishJob.h"

namespace bt6 {
namespace {

constexpr double workerPatienceMs = 120'000.0;

// These problems are cleared when a later tick finds the worker running. Others, such as
// OutOfMemory, stay and hold back new passes until a file is installed.
bool endsOnceWorkerRuns(KitProblem problem)
{
    return problem == KitProblem::NoWorker || problem == KitProblem::WorkerFailed ||
           problem == KitProblem::WorkerNotReady;
}

} // namespace

void KitPass::standaloneKitPassIfWanted()
{
    const auto* worker = path.feed.worker();
    if (!context.isKitInputMode()) {
        suppressed = false;
        // With `rerun` set, finish does not take this for a stop by the user, so a quick return to
        // Kit mode gets a new pass.
        if (job)
            job->cancel = rerun = true;
    } else if (endsOnceWorkerRuns(lastReport.problem) && worker != nullptr && worker->isRunning()) {
        lastReport = {.serial = lastReport.serial};
    }

    if (isWanted())
        begin();
    // Also reached straight after begin, so a worker that is ready starts in the same tick.
    if (awaitingWorkerSinceMs)
        startOnceWorkerIsReady();
}

bool KitPass::isWanted() const
{
    return context.isKitInputMode() && session.loadout.modes.applied == params::InputMode::Kit && session.length() > 0 &&
           !session.loaded.kitResultPresent && !session.sourceRateDiffers() && !session.isBusy() && !job &&
           lastReport.problem == KitProblem::None && !suppressed;
}

void KitPass::begin()
{
    // The recorded problem makes isWanted false, so the attempt is not repeated on each tick.
    if (path.feed.worker() == nullptr)
        return setKitStatus(KitProblem::NoWorker);

    job = session.beginJob(JobStage::Separating, session.loaded.file.getFileName());
    rerun = false;
    awaitingWorkerSinceMs = context.clock.nowMillis();
}

// The kit supervisor starts the worker and has the model loaded that comes with its weights.
void KitPass::startOnceWorkerIsReady()
{
    auto& worker = *path.feed.worker();
    // Cancelling is tested first, so a stopped pass reports no worker failure. The time limit is
    // tested last, so a worker that becomes ready after 120 s still starts if this tick is the
    // first to see it.
    if (job->cancel)
        finish({});
    else if (worker.isFailed())
        finish({.failure = {KitProblem::WorkerFailed, core::utf8(worker.statusText())}});
    else if (worker.isRunning() && path.modelsLoaded)
        start(worker);
    else if (context.clock.nowMillis() - *awaitingWorkerSinceMs > workerPatienceMs)
        finish({.failure = {KitProblem::WorkerNotReady, core::utf8(worker.statusText())}});
}

void KitPass::start(kitsense::Rsc6& worker)
{
    awaitingWorkerSinceMs.reset();
    claimStemWorker(true);
    // Kept for finish, which commits only if the settings are still equal to these.
    passSettings = laneSettings();

    const double rate = context.usableSampleRate();
    StemPass::Setup setup{session.player.audio(),
                          rate,
                          context.blockSize,
                          {},
                          context.engine.kitSense().cloneForConfig(rate, context.blockSize),
                          job};
    for (int lane = 0; lane < core::laneCount; ++lane)
        setup.inputs[lane] = kitLaneInput(lane);

    session.pool.addJob([this, &worker, signals = job, pass = std::make_shared<StemPass>(std::move(setup))] {
        run(*pass, worker, *signals);
        context.postLocked([this, pass] { finish(std::move(pass->result)); });
    });
}

/// On the pool's thread.
void KitPass::run(StemPass& pass, kitsense::Rsc6& worker, const JobSignals& signals)
{
    try {
        std::unique_lock usingWorker(workerInUse);
        // `cancel` is read with the mutex held. yieldWorker sets it before locking, so it either
        // waits for this separation to end or makes this line skip the worker.
        const bool separated = !signals.cancel && pass.separate(worker);
        // Released before the analysis, so that yieldWorker waits for the separation alone.
        usingWorker.unlock();
        if (separated)
            pass.analyseStems();
    } catch (const std::bad_alloc&) {
        pass.result = {.failure = {KitProblem::OutOfMemory}};
    }
}

void KitPass::finish(KitPassResult result)
{
    const auto ended = std::exchange(job, nullptr);
    awaitingWorkerSinceMs.reset();
    // Comes before the endJob test, since a pass that another job has overtaken must give the
    // worker back too.
    claimStemWorker(false);
    if (!session.endJob(ended))
        return;

    // A result that the settings have overtaken is dropped, and the next tick starts over.
    if (ended->cancel || !context.isKitInputMode())
        suppressed = !rerun && context.isKitInputMode();
    else if (!result.ok)
        setKitStatus(result.failure.problem, result.failure.detail);
    else if (passSettings == laneSettings() && !session.sourceRateDiffers())
        commit(result);
}

void KitPass::commit(KitPassResult& result)
{
    if (result.archive && context.auditionCache.isReady())
        context.auditionCache.adoptArchive(std::move(result.archive));

    auto& trackMap = context.map;
    const int tag = ++trackMap.store.kitMap.passOption;
    for (int lane = 0; lane < core::laneCount; ++lane)
        trackMap.kitPasses.applyKitLaneResult(lane, result.lanes[lane].lanes, {0, session.length()}, tag,
                                              result.lanes[lane].windowRing.get());
    ++trackMap.store.liveGeneration;
    trackMap.rebuildMap();
    session.loaded.kitResultPresent = true;
}

void KitPass::claimStemWorker(bool claim)
{
    const juce::ScopedLock audio(context.audioLock());
    // The exchange returns the former state, so a resync is asked for only when the hold really
    // changes, not when a pass ends while still waiting.
    if (path.feed.onHold.exchange(claim) != claim && path.feed.worker()->isRunning())
        path.feed.worker()->requestResync(true);
}

void KitPass::yieldWorker()
{
    if (!job || awaitingWorkerSinceMs)
        return;
    // The exchange yields the old flag: `rerun` is set only if this call did the cancelling, so a
    // pass that the user had already stopped stays stopped.
    rerun |= !job->cancel.exchange(true);
    const std::lock_guard waitForJob(workerInUse);
}

void KitPass::fileInstalled()
{
    lastReport = {.serial = lastReport.serial};
    suppressed = false;
    standaloneKitPassIfWanted();
}

map::AnalysisInput KitPass::kitLaneInput(int lane) const
{
    auto input = session.laneAnalysisInput(lane);
    input.modelIndex = -1;
    input.seedMinStrength = dsp::dbToGainClamped(context.laneValue(lane, "kit.threshold"));
    input.seedSensitivity = dsp::percentToUnit(context.laneValue(lane, "kit.detail"));
    // The kit's reference hit may be one heard among others, so that a lane played only in fills is ranked too.
    input.crowdedTails = true;
    return input;
}

core::PerLane<KitPass::LaneSettings> KitPass::laneSettings() const
{
    core::PerLane<LaneSettings> settings;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        auto input = kitLaneInput(lane);
        // Both values are zeroed before the fingerprint is taken. A new threshold or detail thus
        // makes finish drop a running pass, yet leaves committed candidates current, as
        // areCandidatesCurrent compares `analysis` alone.
        settings[lane].minStrength = std::exchange(input.seedMinStrength, 0.0f);
        settings[lane].detail = std::exchange(input.seedSensitivity, 0.0f);
        settings[lane].analysis = map::settingsFingerprint(input);
    }
    return settings;
}

bool KitPass::areCandidatesCurrent(int lane) const
{
    const auto* worker = path.feed.worker();
    return session.loaded.kitResultPresent && !session.isBusy() && !session.sourceRateDiffers() && worker &&
           worker->isRunning() && laneSettings()[lane].analysis == passSettings[lane].analysis;
}

void KitPass::setKitStatus(KitProblem problem, const juce::String& detail)
{
    // The serial grows even when the same problem recurs, so a repeat can be told from the report
    // before it.
    lastReport = {problem, detail, lastReport.serial + 1};
}

} // namespace bt6
