#include "processor/kit/KitPath.h"

#include "dsp/strip/BlockLevel.h"
#include "processor/block/OfflineWait.h"
#include "processor/block/SingleLaneFeed.h"
#include "processor/diagnostics/AudioProbes.h"

namespace bt6 {

using engine::PipelineState;
using engine::PipelineStep;

void KitPath::prepare()
{
    const bool rebuilt = feed.prepare(context.usableSampleRate(), context.blockSize, context.host.isAax());
    pipeline.timing = engine::KitTiming::forRate(context.sampleRate);
    router.prepare(pipeline.timing);
    separatorInput.prepare(context.usableSampleRate(), context.blockSize);
    // A host may prepare again in the middle of a play, as one does to follow the latency that the stems add, and play
    // on: what was parked is still due within that latency, unless the separator or its latency has changed.
    const bool keepsParked = !rebuilt && !context.plugin.isNonRealtime() && parked.capacityFrames() == feed.latency();
    if (!keepsParked)
        parked.prepare(feed.latency(), context.blockSize);
    parkedUntilPrepare = keepsParked;
    hearingParked = false;
    modelsLoaded = modelsLoaded && !rebuilt;
    gaveUpWaiting = wasPlaying = false;
    mirror.bouncingWithoutStems = mirror.blockSincePrepare = false;

    if (!separating)
        pipeline.outputRamp.snapTo(1.0f);
    if (!separating || (context.isKitInputMode() && (rebuilt || context.plugin.isNonRealtime())))
        restartPipeline();
    publishStatus(false);
}

void KitPath::restartPipeline() noexcept
{
    pipeline.state = PipelineState::SingleLane;
    pipeline.framesInState = pipeline.framesWithStems = 0;
    pipeline.fallback = engine::StemFallback::None;
    pipeline.settled = pipeline.primed = pipeline.stemsMissing = false;
}

void KitPath::restartAfterJump(bool heardAtOnce, bool offline) noexcept
{
    const bool fellBack = pipeline.fallback != engine::StemFallback::None;
    if (!context.isKitInputMode() || !pipeline.restartStems(heardAtOnce, offline))
        return;
    if (fellBack)
        context.engine.mixer().outputFade().fadeIn();
    hadStems = false;
    feed.forgetStems();
    publishStatus(false);
}

bool KitPath::wantsStems() const noexcept
{
    return context.isKitInputMode() && feed.worker() && !feed.worker()->isFailed();
}

void KitPath::noteHostBlock(bool playing) noexcept
{
    mirror.bouncingWithoutStems = bouncesWithoutStems(playing, context.plugin.isNonRealtime());
    mirror.blockSincePrepare = true;
}

void KitPath::waitForBackgroundWork(int frames) noexcept
{
    const auto isReady = [this] { return separating && modelsLoaded; };
    const auto mustWait = [&] { return !isReady() && wantsStems() && !feed.onHold; };

    const bool offline = context.plugin.isNonRealtime();
    gaveUpWaiting = gaveUpWaiting && offline && !isReady();
    if (!offline || gaveUpWaiting || frames <= 0 || frames > context.blockSize || !mustWait() ||
        mirror.bouncingWithoutStems || !mayWaitForMessageThread())
        return;

    mirror.waitingOffline = true;
    // A render that waits cannot wait for a GPU self-test as well: the worker gives it up and stays on the CPU.
    if (kitsense::Rsc6* worker = feed.worker())
        worker->setAbandonSelfTest(true);
    {
        const juce::ScopedUnlock letTheTimerIn(context.audioLock());
        gaveUpWaiting = !waitOffline(context.clock, mustWait, [this] { return loadingStage(); });
    }
    // The timer may have replaced the worker meanwhile.
    if (kitsense::Rsc6* worker = feed.worker())
        worker->setAbandonSelfTest(false);
    mirror.waitingOffline = false;
    mirror.offlineTimeoutsWithStems += gaveUpWaiting && separating;
    mirror.offlineTimeouts += gaveUpWaiting;
}

KitPath::LoadingStage KitPath::loadingStage() const noexcept
{
    LoadingStage stage{.kitSense = context.engine.kitSense().status(), .modelsLoaded = modelsLoaded,
                       .separating = separating};
    if (const kitsense::Rsc6* worker = feed.worker()) {
        stage.worker = worker->state();
        stage.workerPhase = worker->currentPhase();
    }
    return stage;
}

bool KitPath::startBounce(const engine::TransportSnapshot& transport) noexcept
{
    if (!separating || !context.isKitInputMode() || !feed.isAvailable() || !feed.worker()->isRunning())
        return false;
    const bool stemsFlow = pipeline.state == PipelineState::Running || pipeline.state == PipelineState::HandingBack;
    // The separator works in hops, so the blocks that it heard before decide where the song falls among them.
    if (stemsFlow && jumps.wouldStart(transport)) {
        instructEngine({.restoreLanes = true});
        restartPipeline();
        return true;
    }
    return !stemsFlow;
}

std::int64_t KitPath::primingFrames() const noexcept
{
    return pipeline.timing.span35840 + feed.latency() + pipeline.timing.span3528;
}

void KitPath::followCompensation(const Block& block) noexcept
{
    if (block.purpose != BlockPurpose::Host)
        return;
    stemsCompensated = compensatesStems(block.transport.playing);
    wasPlaying = block.transport.playing;
}

bool KitPath::compensatesStems(bool playing) const noexcept
{
    return wasPlaying && playing ? stemsCompensated : stemsInLatency.load();
}

// A play in real time may take the stems in where that is not heard, and the host follows the new latency from then
// on; a bounce renders the whole of it at the latency that its start was told. The standalone program reads the
// latency as it renders.
bool KitPath::bouncesWithoutStems(bool playing, bool offline) const noexcept
{
    return offline && playing && !context.host.isStandalone() && !compensatesStems(playing);
}

// A play that began with the stems in the latency keeps them, so that the lane stays where the host expects it.
bool KitPath::mayLeaveNow(const Block& block) const noexcept
{
    return pipeline.state == PipelineState::SingleLane && !context.isKitInputMode() &&
           !(stemsCompensated && block.transport.playing);
}

bool KitPath::isReadyToLeave(const Block& block) const noexcept
{
    return mayLeaveNow(block) && (block.offline || pipeline.outputRamp.restsAt(0.0f));
}

bool KitPath::isHoldingBack() const noexcept
{
    const bool comingIn = pipeline.state == PipelineState::FadingOut || pipeline.state == PipelineState::WarmingUp ||
                          (pipeline.state == PipelineState::SingleLane && pipeline.outputRamp.target == 0.0f);
    return comingIn && !pipeline.settled && wantsStems();
}

void KitPath::forgetParkedUnlessPlayGoesOn(const Block& block) noexcept
{
    const auto& transport = block.transport;
    const bool goesOn = transport.playing && (!transport.positionValid || transport.position == parkedUpTo);
    if (block.purpose == BlockPurpose::Host && std::exchange(parkedUntilPrepare, false) && !goesOn)
        parked.clear();
}

void KitPath::park(const Block& block) noexcept
{
    followCompensation(block);
    forgetParkedUnlessPlayGoesOn(block);
    const auto* worker = feed.worker();
    const bool stemsAreComing = context.isKitInputMode() && worker && (worker->isRunning() || worker->isStartPending());
    if (pipeline.state != PipelineState::SingleLane)
        instructEngine({.restoreLanes = true});

    restartPipeline();
    pipeline.outputRamp.retarget(stemsAreComing && !block.offline ? 0.0f : 1.0f, pipeline.timing.window5ms);
    instructEngine({.finishEngineCrossfade = true});
    publishStatus(block.offline || pipeline.outputRamp.restsAt(0.0f));

    if (block.offline && context.isKitInputMode())
        feed.discardOffline(block.main);
    else
        feed.skip(0);

    // A play in real time goes on while the models load; what it played meanwhile is heard once they run, and its
    // transport is the one that the stems of it are then rendered at.
    // What the separator has not heard yet waits for the next start with the rest.
    hearingParked = false;
    if (!stemsAreComing || block.offline || block.purpose != BlockPurpose::Host) {
        parked.clear();
        return;
    }
    parked.keep(block.main);
    parkedUpTo = block.transport.position + block.frames();
    transportDelay.recordAndLookup({0, block.transport}, block.frames(), feed.latency());
}

void KitPath::render(const Block& block, BlockHits& played) noexcept
{
    followCompensation(block);
    forgetParkedUnlessPlayGoesOn(block);
    const float inputPeak = dsp::stereoPeak(block.main.left, block.main.right);
    const auto jump = jumps.follow(block.transport, block.frames(), inputPeak == 0.0f);
    if (jump.jumped)
        feed.noteTransportJump();
    if (jump.backward)
        context.engine.resetPlayback();

    auto step = stepPipeline(block);
    const bool stemsOk = separate(block, step);
    // Stems that were due while the separator caught up are dropped, so the first that come may begin inside a stroke:
    // the lanes come in on them as a play's start does, and take what already sounds for no stroke of its own.
    if (stemsOk && std::exchange(awaitingFirstStems, false) && !block.offline)
        context.engine.resetPlayback();
    step.holdStems &= stemsOk;
    fallBackIfStemsStopped(step, stemsOk, block);
    instructEngine(step);

    const auto segments = transportDelay.recordAndLookup({0, block.transport, jump.pending, jump.pendingBackward},
                                                         block.frames(), feed.latency());
    router.render(block, step, stemsOk, segments, played);

    countFrames(block, stemsOk);
    publishStatus(isReadyToLeave(block));
    probes.kit.noteHits(played.hits, segments.front().transport);
    probes.kit.noteBlock({block, segments.front(), feed, inputPeak, stemsOk, step.stemRouting, jump.jumped});
}

PipelineStep KitPath::stepPipeline(const Block& block) noexcept
{
    // Once kit mode has been left and the lanes are handed back, the output fades out, so that the stems can leave
    // the signal path, and the latency with them, where that is not heard.
    if (pipeline.state == PipelineState::SingleLane && !context.isKitInputMode())
        pipeline.outputRamp.retarget(block.offline || !mayLeaveNow(block) ? 1.0f : 0.0f, pipeline.timing.window5ms);

    auto& mixer = context.engine.mixer();
    return pipeline.step({.kitMode = context.isKitInputMode(),
                          .playing = block.transport.playing,
                          .quiet = feed.isQuiet(),
                          .offline = block.offline,
                          .frames = block.frames(),
                          .holdOn = mixer.outputFade().isDone(),
                          .subDone = mixer.kitFallback().hasTakenOver(),
                          .restart = block.isBounce()});
}

bool KitPath::separate(const Block& block, const PipelineStep& step) noexcept
{
    const bool restart = step.resetSeparator && feed.isAvailable();
    if (restart)
        feed.worker()->requestResync(true);
    else if (step.nudgeSeparator && feed.isAvailable() && !feed.worker()->isResyncing())
        feed.worker()->requestResync(false);

    if (restart)
        separatorInput.reset();
    awaitingFirstStems |= restart;
    const bool hearsParked = restart && !block.offline && step.runSeparator && parked.frames() > 0;
    if (hearsParked)
        startHearingParkedInput();
    else if (restart || !hearingParked || block.offline || !step.runSeparator)
        stopHearingParkedInput();
    router.takeInput(block.main, restart && !hearsParked);

    if (!step.runSeparator) {
        feed.skip(block.frames());
        return false;
    }
    const bool queued = hearingParked && hearParkedInput(block.main);
    const engine::ConstStereoSpan input = block.main;
    return feed.separate(queued ? input : separatorInput.process(input), block.offline, step.stemRouting, queued);
}

void KitPath::startHearingParkedInput() noexcept
{
    hearingParked = true;
    parked.leadInto(static_cast<int>(std::lround(feed.worker()->hopSeconds() * context.usableSampleRate())));
    feed.oweEarlier(parked.owed());
    // The lanes hear the parked input at once, since the stems of it are due within the latency.
    bool first = true;
    parked.replay(context.blockSize, [&](engine::ConstStereoSpan earlier) {
        router.takeInput(earlier, std::exchange(first, false));
    });
}

void KitPath::stopHearingParkedInput() noexcept
{
    hearingParked = false;
    parked.clear();
}

bool KitPath::hearParkedInput(engine::ConstStereoSpan input) noexcept
{
    bool heard = true;
    parked.drain(StemFeed::catchUpPace * input.frames(), context.blockSize, [&](engine::ConstStereoSpan earlier) {
        heard = feed.hearEarlier(separatorInput.process(earlier));
        return heard;
    });
    if (!heard || parked.owed() == 0) {
        stopHearingParkedInput();
        return false;
    }
    parked.keep(input);
    return true;
}

/// The first block that the worker misses fades the lanes out, and the engine plays the input in their place. A
/// block that nobody hears, such as a pre-roll that runs ahead of the worker in one callback, says nothing of it.
void KitPath::fallBackIfStemsStopped(PipelineStep& step, bool stemsOk, const Block& block) noexcept
{
    if (block.purpose == BlockPurpose::Job)
        return;
    const bool live = !block.offline && step.state == PipelineState::Running;
    const bool stopped = std::exchange(hadStems, stemsOk || !live) && !hadStems;
    if (!stopped || !pipeline.settled || pipeline.fallback != engine::StemFallback::None)
        return;

    pipeline.fallback = engine::StemFallback::FadingOut;
    step.startEngineCrossfade = step.clearStems = step.forceCaptureOff = true;
    step.finishEngineCrossfade = step.feedModel = false;
    ++mirror.fallbacks;
}

void KitPath::instructEngine(const PipelineStep& step) noexcept
{
    auto& drums = context.engine;
    auto& mixer = drums.mixer();

    drums.setCaptureSuppressed(!step.stemRouting && isHoldingBack());
    drums.laneBank().mode = step.stemRouting ? params::InputMode::Kit : singleLaneMode(context);
    mixer.kitFallback().setKitActive(step.engineKitActive);
    if (step.finishEngineCrossfade)
        mixer.outputFade().fadeIn();
    if (step.startEngineCrossfade)
        mixer.outputFade().fadeOut(drums.latency(), pipeline.timing.window5ms);

    if (step.resetLanes) {
        drums.laneBank().resetAll();
        drums.captureFeed().reset();
        drums.captureFeed().seek(std::nullopt);
    }
    if (step.flushLanes)
        drums.resetPlayback();

    for (int lane = 0; lane < core::laneCount; ++lane) {
        auto& ramp = mixer.laneOutRamp(lane);
        if (step.fadeOtherLanes && lane != context.currentLane) {
            ramp.setLength(pipeline.timing.window25ms);
            ramp.setTarget(0.0f);
        }
        if (step.restoreLanes)
            ramp.snapTo(1.0f);
    }
}

void KitPath::countFrames(const Block& block, bool stemsOk) noexcept
{
    const auto frames = static_cast<std::uint64_t>(block.frames());
    pipeline.framesInState += block.frames();
    ++(stemsOk ? mirror.blocksWithStems : mirror.blocksWithoutStems);

    if (pipeline.state == PipelineState::WarmingUp && stemsOk)
        pipeline.framesWithStems += block.frames();
    if (pipeline.state != PipelineState::Running)
        return;

    if (pipeline.settled && !block.offline && !feed.onHold) {
        pipeline.stemsMissing = !stemsOk;
        mirror.settledFrames += frames;
        mirror.settledFramesWithoutStems += stemsOk ? 0 : frames;
    }
    pipeline.settled |= context.engine.mixer().kitFallback().stemsEngaged() && pipeline.outputRamp.target == 1.0f;
}

void KitPath::publishStatus(bool outputSilent) noexcept
{
    mirror.state = pipeline.state;
    mirror.settled = pipeline.settled;
    mirror.outputSilent = outputSilent;
    mirror.stemsMissing = pipeline.stemsMissing || pipeline.fallback != engine::StemFallback::None;
}

} // namespace bt6
