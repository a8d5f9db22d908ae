/*
 * Connects the track map to the rest of the processor: its hooks get thread pools, locked posting
 * and audio sources, and each tick passes it the play head and the capture settings before it
 * runs. Where a lane's audio comes from depends on how the instance is used: the host's document,
 * a whole track, or the audition cache of played input.
 */
#include "processor/trackmap/TrackMapDriver.h"

#include "core/log/Log.h"
#include "models/modelset/KitModelSet.h"
#include "processor/host/LatencyReport.h"
#include "processor/transport/HostTransport.h"

namespace bt6 {

namespace {

using map::finish::FinishWindow;
using map::finish::PullStatus;

constexpr std::uint16_t liveModeTrace = 0x0133, planTrace = 0x0301;

// Appends one window for each take of the main input within the range, with its tag, so that
// separate takes stay apart. False when nothing was played there.
bool listPlayedInput(OriginalAuditionCache& cache, core::Range range, std::vector<FinishWindow>& windows,
                     const std::atomic<bool>* cancel)
{
    std::vector<engine::TaggedRange> takes;
    cache.listRanges(engine::mainInputSource, range.start, range.end, takes, cancel);
    for (const auto& take : takes)
        windows.push_back({take.start, take.end, static_cast<std::uint64_t>(take.tag)});
    return !takes.empty();
}

PullStatus pullStatusOf(OriginalAuditionCache::ReadResult result)
{
    using enum OriginalAuditionCache::ReadResult;
    // A read that gave up counts as not yet delivered, while every result other than Read and
    // GaveUp is a failure.
    return result == Read ? PullStatus::Delivered : result == GaveUp ? PullStatus::NotYet : PullStatus::Failed;
}

} // namespace

TrackMapDriver::TrackMapDriver(ProcessorContext& shared, HostTransport& hostTransport, LatencyReport& latencyReport)
    : context(shared), transport(hostTransport), latency(latencyReport)
{
    // The hooks and the provider hold this object's address, so it must stay alive and in place
    // for as long as the map may call them.
    auto& hooks = context.map.hooks;
    hooks.analysisRunner = [this](auto job) { context.loadPool.addJob(std::move(job)); };
    hooks.finishRunner = [this](auto job) { context.finishPool.addJob(std::move(job)); };
    hooks.jobHook = [this](auto job) { context.postLocked(std::move(job)); };
    hooks.pedalJobHook = [this] { return makeHatProbe(); };
    hooks.stampFilter = [this] { return context.isPlainPlugin(); };
    context.map.finishing.provider = [this](int lane) { return makeFinishSource(lane); };
    context.map.store.traceSink = [](const std::string& line) { log::write(line); };
}

void TrackMapDriver::collectCapture()
{
    if (!context.map.store.prepared)
        return;
    context.engine.captureFeed().reset();
    context.map.ingestLiveHits();
}

void TrackMapDriver::prepare()
{
    context.map.prepare(!context.isPlainPlugin());
    // Comes before the rebuild, so that the map is built for the input mode that is set now.
    followLiveMode();
    if (!context.map.store.isEmpty())
        context.map.rebuildMap();
}

void TrackMapDriver::followLiveMode()
{
    const bool live = context.inputMode() == params::InputMode::Live;
    // Does nothing while the mode matches the map's, so it can run every tick. The latency is
    // refreshed after the map has been synced, and the trace then logs the refreshed value.
    if (!context.map.store.prepared || live == context.map.store.liveInput)
        return;
    context.map.syncFromProcessor(live);
    latency.refresh();
    log::trace(liveModeTrace, {live, !context.engine.hostPlaying(), latency.samples()});
}

void TrackMapDriver::poll()
{
    auto& session = context.map;
    // The settings and the play head go in before the tick, which would otherwise work with those
    // of the tick before.
    session.setLiveCaptureEligible(!context.isAraBound() && !context.isKitInputMode());
    session.setChecksHeardAudio(!context.isAraBound());
    session.plans.followPlayhead({transport.position(), transport.readLoopRange()});
    session.tick();

    // Logs a plan once, when its generation first differs from the one last traced.
    if (std::exchange(tracedPlan, session.plans.planGeneration()) != tracedPlan)
        log::trace(planTrace, {tracedPlan, session.store.liveGeneration, session.store.candidateRevision, session.store.kitMode});
}

TrackMapDriver::FinishSource TrackMapDriver::makeFinishSource(int lane)
{
    // The order matters: a bound instance uses the host's track if a source is set, and otherwise
    // falls through to the checks below. An instance that is not a plain plug-in gets null when no
    // whole track source is set, never the cache.
    if (context.isAraBound() && hostTrackSource)
        return hostTrackSource(lane);
    if (!context.isPlainPlugin())
        return wholeTrackSource ? wholeTrackSource(lane) : nullptr;

    auto& cache = context.auditionCache;
    // Both callbacks refer to the cache itself, which must outlive the source. The key, the
    // parameter snapshot and the threshold are taken now, so later changes to them need a new
    // source.
    return std::make_shared<map::finish::Fsa6>(map::finish::Fsa6{
        .planner = [&cache](auto range, auto& windows, auto* cancel) { return listPlayedInput(cache, range, windows, cancel); },
        .pull =
            [&cache](auto start, auto count, auto& frames, auto* cancel) {
                return pullStatusOf(cache.readRange(engine::mainInputSource, start, count, frames, cancel));
            },
        .sourceKey = cache.generation(),
        .preChain = context.compiler.captureParameterSnapshot(lane),
        .hatThreshold = context.engine.laneBank().autoHatThreshold()});
}

map::HatProbe TrackMapDriver::makeHatProbe()
{
    const auto models = context.engine.kitSense().modelSet();
    // Without articulation models the pedal job gets an empty probe.
    if (!models || !models->articulationModels())
        return {};
    return map::HatOpennessProbe{context.auditionCache,
                                 {models, models->articulationModels()},
                                 context.engine.laneBank().autoHatThreshold(),
                                 context.engine.sampleRate(),
                                 context.map.store.decimation};
}

} // namespace bt6
