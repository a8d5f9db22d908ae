#include "models/stemworker/StreamLoop.h"

#include "core/Clock.h"
#include "platform/ThreadTuning.h"

namespace bt6::kitsense {

namespace {

using namespace std::chrono_literals;

/// In units of 1024 frames: after 9.3 s of digital silence the model rests, but for one hop every 2 s.
constexpr int longSilenceUnits = 400;
constexpr int keepAlivePeriodUnits = 86;

constexpr auto idlePoll = 2ms;
/// A pause this long between model calls starts the GPU's timing afresh.
constexpr std::int64_t timingPauseMicros = 1'000'000;
constexpr int pollsPerKeepWarmCall = 100;

} // namespace

StreamLoop::StreamLoop(const HopGeometry& hopGeometry, StemLink& sharedLink, StemModel& loadedModel, GpuUse& gpuUse,
                       core::Worker& ownThread, const core::Clock& timeSource)
    : geometry(hopGeometry), link(sharedLink), model(loadedModel), stream(*model.stream()), gpu(gpuUse),
      thread(ownThread), clock(timeSource), governor(model.maxCpuThreads()), history(geometry),
      hop(2 * geometry.frames), silentHop(hop)
{
    stream.setMaxBatch(geometry.units);
}

void StreamLoop::warmUp()
{
    for (int run = 0; run < geometry.warmUpRuns && !thread.stopRequested(); ++run)
        model.process(silentHop.data(), geometry.frames);
    stream.reset();

    governor = ThreadGovernor(model.maxCpuThreads());
    gpuWasInUse = gpu.inUse();
    model.setCpuThreads(governor.threads());
    link.stats.threadsInUse = model.cpuThreads();
    link.stats.threadLimit = model.maxCpuThreads();
    link.stats.computePath = gpu.inUse() ? 4 : static_cast<int>(stream.executor().level());
    primeStemRings();
}

void StreamLoop::run()
{
    stream.network().clearTimings();
    while (!thread.stopRequested()) {
        if (gpu.checkGpuFault())
            clearSilence();
        const int generation = link.streamGeneration;
        if (generation != link.servedGeneration)
            resynchronise(generation);
        else if (history.replaying())
            replayHop();
        else if (link.input.used() >= geometry.frames)
            takeHop(generation);
        else
            idle();
        if (gpu.available() || gpu.inUse())
            link.stats.computePath = gpu.computePath();
    }
}

void StreamLoop::clearSilence() noexcept
{
    silentUnits = keepAliveUnits = 0;
    link.stats.longSilence = false;
}

void StreamLoop::primeStemRings() noexcept
{
    writeSilence(link.primingFrames);
    link.preRollRemaining = link.latencySamples.load();
}

void StreamLoop::resynchronise(int generation) noexcept
{
    if (link.flushHistory.exchange(false)) {
        gpu.forgiveDemotion();
        history.forget();
        inputSeen = false;
        ++link.stats.historyFlushes;
    }
    link.clearForResync();
    gpu.setGpuWanted(link.active);
    stream.reset();
    replayedFramesInModel = silentUnits = keepAliveUnits = 0;
    link.stats.longSilence = false;

    // The replay may use up half of the time that the primed silence buys.
    const auto affordableFrames =
        std::int64_t{link.primingFrames / 2} * 1000 / std::max(link.stats.loadPerMille.load(), 1);
    history.beginReplay(static_cast<int>(affordableFrames / geometry.frames));

    primeStemRings();
    ++link.stats.resyncs;
    link.servedGeneration = generation;
}

void StreamLoop::replayHop()
{
    replayedFramesInModel += geometry.frames - model.process(history.nextReplayHop().data(), geometry.frames);
    ++link.stats.modelCalls;
    ++link.stats.replayCalls;
}

void StreamLoop::takeHop(int generation)
{
    // A request that came after the loop looked may have been followed by input of the new stream, which the
    // resync keeps.
    if (link.streamGeneration != generation)
        return;
    idlePolls = 0;
    inputSeen = true;
    link.input.peek(&hop[0], &hop[1], 2, geometry.frames);
    link.input.consume(geometry.frames);
    history.append(hop);

    const bool silent = hop == silentHop;
    if (!silent)
        gpu.noteSignal();
    gpu.probationStep(silent, geometry.units);
    const bool skipped = maySkipModel(silent) && replayedFramesInModel == 0;
    if (skipped) {
        gpu.restartTiming();
        if (gpu.retryGpu(silentUnits))
            clearSilence();
    }
    const int produced = skipped ? geometry.frames : runModelTimed(silent);
    if (link.streamGeneration != generation)
        return;

    if (skipped) {
        writeSilence(produced);
        ++link.stats.silentHopsSkipped;
    } else {
        writeModelOutput(produced);
    }
    ++link.stats.outputHops;
}

bool StreamLoop::maySkipModel(bool silent) noexcept
{
    const bool resting = silent && silentUnits >= longSilenceUnits;
    silentUnits = silent ? std::min(silentUnits + geometry.units, longSilenceUnits) : 0;
    link.stats.longSilence = silentUnits >= longSilenceUnits;

    keepAliveUnits = resting ? keepAliveUnits + geometry.units : 0;
    if (keepAliveUnits >= keepAlivePeriodUnits)
        keepAliveUnits = 0;
    return keepAliveUnits != 0;
}

int StreamLoop::runModelTimed(bool silent)
{
    const auto startMicros = clock.nowMicros();
    if (lastModelCallMicros != 0 && startMicros - lastModelCallMicros > timingPauseMicros)
        gpu.restartTiming();
    const GpuPath* path = model.gpu();
    const unsigned checksBefore = gpu.inUse() && path != nullptr ? path->batchesSinceCheck() : 0;
    const double startCpuMs = platform::threadCpuMillis();
    const int produced = model.process(hop.data(), geometry.frames);
    const double cpuLoad = (platform::threadCpuMillis() - startCpuMs) * 1e-3 / geometry.seconds();
    ++link.stats.modelCalls;
    lastModelCallMicros = clock.nowMicros();

    const double load = static_cast<double>(lastModelCallMicros - startMicros) * 1e-6 / geometry.seconds();
    const bool canaryRan = gpu.inUse() && path != nullptr && path->batchesSinceCheck() < checksBefore;
    if (gpu.noteHopTiming(load, geometry.seconds(), canaryRan, silent))
        clearSilence();
    noteLoad(load, cpuLoad);
    return produced;
}

// The threads are governed by the processor time that the hop took on this thread, which its share of the work and
// its waits for the others make up. On a busy machine the wall clock also counts the time that others took the
// processor away, which more threads would only make worse.
void StreamLoop::noteLoad(double load, double cpuLoad) noexcept
{
    StemWorkerStats& stats = link.stats;
    if (gpu.inUse() == gpuWasInUse) {
        model.setCpuThreads(governor.update(cpuLoad, geometry.seconds()));
    } else {
        gpuWasInUse = gpu.inUse();
        governor = ThreadGovernor(model.maxCpuThreads());
        model.setCpuThreads(governor.threads());
    }
    stats.threadsInUse = model.cpuThreads();

    const auto perMille = static_cast<int>(std::clamp(std::round(load * 1000.0), 1.0, 1e8));
    const int smoothed = stats.loadPerMille;
    stats.loadPerMille = smoothed == 0 ? perMille : (3 * perMille + 7 * smoothed) / 10;
    stats.peakLoadPerMille = std::max(stats.peakLoadPerMille.load(), perMille);
    // The sums start again after the first hops, which are slow, and then now and again.
    const int processed = stats.processedHops++;
    if (processed == 31 || (processed + 1) % 4096 == 0)
        stream.network().clearTimings();
}

void StreamLoop::writeModelOutput(int frames) noexcept
{
    constexpr int stride = 2 * separatedCount;
    const int dropped = std::min(frames, replayedFramesInModel);
    replayedFramesInModel -= dropped;
    if (frames == dropped)
        return;

    const float* samples = stream.output().data() + dropped * stride;
    for (int output = 0; output < separatedCount; ++output) {
        StemRing& ring = link.stems[stemOfSeparatorOutput(output)];
        if (frames - dropped <= ring.room())
            ring.write(samples + 2 * output, samples + 2 * output + 1, stride, frames - dropped);
    }
}

void StreamLoop::writeSilence(int frames) noexcept
{
    for (StemRing& ring : link.stems)
        if (frames <= ring.room())
            ring.write(nullptr, nullptr, 0, frames);
}

void StreamLoop::idle()
{
    if (!link.active) {
        ++link.stats.idleSleeps;
        if (gpu.inUse())
            gpu.setGpuWanted(false);
        thread.wait();
        return;
    }

    // Until the first audio comes the model is kept in the caches, so that the first hop is not the slowest.
    if (inputSeen || link.input.used() != 0) {
        idlePolls = 0;
    } else if (++idlePolls == pollsPerKeepWarmCall) {
        idlePolls = 0;
        model.process(silentHop.data(), geometry.frames);
        ++link.stats.modelCalls;
        stream.reset();
    }
    thread.waitFor(idlePoll);
}

} // namespace bt6::kitsense
