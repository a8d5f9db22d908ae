#include "processor/loading/LaneLoader.h"

#include "core/log/Log.h"
#include "import/DropImport.h"
#include "platform/PathText.h"
#include "processor/loading/LoadThread.h"
#include "state/UnsavedFolder.h"

namespace bt6 {
namespace {

constexpr std::uint16_t traceRefused = 276, traceTiming = 514;
constexpr std::uint16_t traceHealBegan = 544, traceHealNotBuilt = 545, traceHealNotLoaded = 546, traceHealed = 547;

QubLoadOutcome noSuchLane(const std::string& path)
{
    return {.error = "load: lane out of range", .fileMissing = path.empty()};
}

} // namespace

LaneLoader::LaneLoader(ProcessorContext& shared, LaneSets& laneSets, CurrentLane& current, UnsavedSets& unsavedSets,
                       LaneInstaller& laneInstaller, diag::HitLog& log)
    : context(shared), requests(laneSets.requests), currentLane(current), unsaved(unsavedSets),
      installer(laneInstaller), hitLog(log)
{}

LaneLoader::Job LaneLoader::begin(LaneLoad load, Callback callback)
{
    const bool kit = context.isKitInputMode();
    if (!kit && load.origin == QubLoadOrigin::User)
        requests.cancelAll();
    const auto ticket = requests.begin(load.lane, load.origin);
    return {std::move(load), ticket, kit, std::move(callback), {}, context.clock.nowMillis()};
}

bool LaneLoader::isWanted(const Job& job)
{
    if (job.kit == context.isKitInputMode() && requests.isCurrent(job.ticket))
        return true;
    requests.finish(job.ticket);
    return false;
}

void LaneLoader::loadQubAsync(LaneLoad load, Callback callback)
{
    if (!isLane(load.lane)) {
        if (callback)
            callback(noSuchLane(load.path));
        return;
    }
    runOnLoadThread(
        context,
        [this, job = begin(std::move(load), std::move(callback))]() mutable {
            const double startMs = context.clock.nowMillis();
            job.build = buildForEngine(context, job.load.path);
            job.buildMs = context.clock.nowMillis() - startMs;
            return std::move(job);
        },
        [this](Job job) { prepareQubHandover(std::move(job)); });
}

void LaneLoader::prepareQubHandover(Job job)
{
    if (isWanted(job))
        install(std::move(job));
}

void LaneLoader::install(Job job)
{
    const auto& load = job.load;
    const int current = context.currentLane;
    if (job.build.instrument && !job.kit && load.origin != QubLoadOrigin::User && load.lane != current) {
        requests.cancel(load.lane);
        return log::trace(traceRefused, {load.lane, current, load.origin}, fs::fileName(load.path));
    }

    const double startMs = context.clock.nowMillis();
    requests.finish(job.ticket);
    const auto outcome = installer.handOverQub(load, std::move(job.build));
    if (const double nowMs = context.clock.nowMillis(); outcome.error.empty()) {
        hitLog.awaitFirstHit(load.lane, job.requestedAtMs, nowMs);
        log::trace(traceTiming, {load.lane, nowMs - job.requestedAtMs, job.buildMs, job.prepareMs, nowMs - startMs});
    }
    if (job.callback)
        job.callback(outcome);
}

QubLoadOutcome LaneLoader::loadQubNow(int lane, const std::string& path, bool asPreview)
{
    if (!isLane(lane))
        return noSuchLane(path);
    requests.cancel(lane);
    return installer.handOverQub({.lane = lane, .path = path, .isPreview = asPreview}, buildForEngine(context, path));
}

void LaneLoader::selfHealDropQub(int lane, std::vector<std::string> sources)
{
    if (!isLane(lane) || sources.empty())
        return;
    const auto sourceCount = sources.size();
    log::trace(traceHealBegan, {lane, sourceCount});
    runOnLoadThread(
        context,
        [this, job = begin({.lane = lane}, {}), sources = std::move(sources), id = unsaved.instanceId()]() mutable {
            const auto folder = unsavedSubfolder(id).getFullPathName().toStdString();
            auto drop = core::buildDropQub(std::move(sources), folder, lib::trim::autoTrimSettings());
            job.load.path = drop.path;
            if (!drop.path.empty())
                job.build = buildForEngine(context, drop.path);
            return std::pair(std::move(job), std::move(drop));
        },
        [=, this](std::pair<Job, core::DropQubBuild> built) {
            if (isWanted(built.first))
                installHealed(std::move(built.first), built.second, sourceCount);
        });
}

void LaneLoader::installHealed(Job job, const core::DropQubBuild& drop, std::size_t sourceCount)
{
    const int lane = job.load.lane;
    if (drop.path.empty()) {
        requests.finish(job.ticket);
        return log::trace(traceHealNotBuilt, {lane, drop.status, sourceCount});
    }
    job.callback = [&](const QubLoadOutcome& outcome) {
        if (!outcome.error.empty())
            return log::trace(traceHealNotLoaded, {lane, outcome.errorKind, outcome.errorDetail});
        auto& record = context.retainedState.unsaved;
        record.present = true;
        record.dropSources[lane] = drop.sourceFiles;
        log::trace(traceHealed, {lane}, fs::fileName(drop.path));
    };
    install(std::move(job));
}

} // namespace bt6
