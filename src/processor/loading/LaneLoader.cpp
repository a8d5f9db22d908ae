/*
 * Carries a set from request to install by handing a Job back and forth between the message thread
 * and the load thread. A normal load is built, prepared, measured against the track, checked and
 * installed; a reload goes from the build to installReload, and a healed drop to installHealed.
 * After each step on the load thread isWanted decides whether the job goes on, since a newer
 * request or a change of mode may have overtaken it. Jobs that are ready during an export wait in
 * heldForExport until noticeEndedLoads sends them on.
 */
#include "processor/loading/LaneLoader.h"

#include "core/log/Log.h"
#include "import/DropImport.h"
#include "library/ranking/Ranking.h"
#include "platform/PathText.h"
#include "processor/export/ExportTexts.h"
#include "processor/loading/EngineBuilds.h"
#include "sources/instrument/Instrument.h"
#include "state/UnsavedFolder.h"

namespace bt6 {
namespace {

constexpr std::uint16_t traceRefused = 276, traceMeasured = 513, traceTiming = 514, traceRestarted = 516,
                        traceGaveUpMeasuring = 517;
constexpr std::uint16_t traceHealBegan = 544, traceHealNotBuilt = 545, traceHealNotLoaded = 546, traceHealed = 547;

/// How often the hits are aligned again because the track changed meanwhile, before the set goes in without.
constexpr int mostRetries = 3;

QubLoadOutcome noSuchLane(const std::string& path)
{
    return {.error = "load: lane out of range", .fileMissing = path.empty()};
}

} // namespace

// Outside kit mode a user's load overtakes the loads of all lanes, not just its own. The
// cancelling must come before the new request, or it would cancel that too. With the lane at
// generation 4, cancelAll makes it 5 and begin 6, so a job that still holds ticket 4 is dropped at
// its next step.
LaneLoader::Job LaneLoader::begin(LaneLoad load, Callback callback)
{
    const bool kit = context.isKitInputMode();
    if (!kit && load.origin == QubLoadOrigin::User)
        with.requests.cancelAll();
    if (!kit)
        with.mapLink.beginLoad();
    const auto ticket = with.requests.begin(load.lane, load.origin);
    return {std::move(load), ticket, kit, std::move(callback), {}, context.clock.nowMillis()};
}

bool LaneLoader::isWanted(const Job& job)
{
    if (job.kit == context.isKitInputMode() && with.requests.isCurrent(job.ticket))
        return true;
    // For an overtaken ticket this does nothing. After a change of mode the ticket may still be
    // current, and without this the lane would count as in flight for good and hold up the end of
    // loading.
    with.requests.finish(job.ticket);
    return false;
}

void LaneLoader::loadQubAsync(LaneLoad load, Callback callback)
{
    if (!core::isLane(load.lane)) {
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
    if (!isWanted(job))
        return;
    // Runs again on each retry, which is how a build catches up with a session rate that changed
    // during the measuring.
    prepareBuildForSession(job.build, sessionRate(context));
    if (const auto& load = job.load; job.build.instrument && !job.kit) {
        const bool byUser = load.origin == QubLoadOrigin::User;
        if (byUser)
            with.currentLane.adoptCurrentLaneSettings(load.lane);
        job.measured = context.map.handover.makeHandoverContext(
            job.build.instrument, byUser ? context.currentLane.load() : load.lane, load.lane, with.mapLink.playhead(),
            LaneInstaller::articulationFor(load, *job.build.instrument),
            context.retainedState.lanePhases.keptFor(load.lane, job.build.instrument->identityHash()));
    }
    // Failed builds and loads in kit mode have no measurement and go straight on. The install
    // still has to see a failed build, to report it.
    if (!job.measured)
        return install(std::move(job));

    runOnLoadThread(
        context,
        [this, job = std::move(job)]() mutable {
            const double startMs = context.clock.nowMillis();
            job.measured->measure();
            return std::pair(std::move(job), context.clock.nowMillis() - startMs);
        },
        [this](std::pair<Job, double> done) { checkMeasurement(std::move(done.first), done.second); });
}

void LaneLoader::checkMeasurement(Job job, double measuredMs)
{
    if (!isWanted(job))
        return;
    const int lane = job.load.lane;
    // The instrument is not null here, because a measurement is made only for a build that has
    // one.
    const bool rateChanged = job.build.instrument->rate != sessionRate(context);
    job.prepareMs += measuredMs;
    if (rateChanged || !context.map.handover.isCurrent(*job.measured, with.mapLink.playhead())) {
        job.measured.reset();
        // A changed rate always sends the job round again, whatever the count. A changed track
        // does so while the count is below 3: with no rate changes that makes four measurements at
        // most, and after the fourth the set goes in without one.
        if (rateChanged || job.retries < mostRetries) {
            // The count goes up inside this log call. Without the line it would stay at 0, and a
            // track that keeps changing would keep the job going round.
            log::trace(traceRestarted, {lane, ++job.retries, rateChanged});
            return prepareQubHandover(std::move(job));
        }
        log::trace(traceGaveUpMeasuring, {lane, job.retries});
    }
    log::trace(traceMeasured, {lane, job.measured ? job.measured->hitCount() : 0, measuredMs});
    install(std::move(job));
}

void LaneLoader::install(Job job)
{
    // One export plays one set in each lane, so a set that arrives meanwhile waits, and its hits are aligned again
    // afterwards: the export has moved the playhead.
    if (context.renderingFile) {
        job.measured.reset();
        heldForExport.push_back(std::move(job));
        return;
    }

    const auto& load = job.load;
    const int current = context.currentLane;
    // Outside kit mode only a user's load may go to a lane that is not current. Others are dropped
    // here, without their callback, if the user has moved on meanwhile. A failed build passes, so
    // that its error is still reported.
    if (job.build.instrument && !job.kit && load.origin != QubLoadOrigin::User && load.lane != current) {
        with.requests.cancel(load.lane);
        return log::trace(traceRefused, {load.lane, current, load.origin}, fs::fileName(load.path));
    }

    const double startMs = context.clock.nowMillis();
    // Must come before the handover, which ends the map's loading state only if no request is in
    // flight, this one included.
    with.requests.finish(job.ticket);
    const auto outcome = with.installer.handOverQub(load, std::move(job.build), job.measured.get());
    if (const double nowMs = context.clock.nowMillis(); outcome.error.empty()) {
        with.hitLog.awaitFirstHit(load.lane, job.requestedAtMs, nowMs);
        log::trace(traceTiming, {load.lane, nowMs - job.requestedAtMs, job.buildMs, job.prepareMs, nowMs - startMs,
                                 context.map.plans.planGeneration()});
    }
    if (job.callback)
        job.callback(outcome);
}

void LaneLoader::noticeEndedLoads()
{
    if (!heldForExport.empty() && !context.renderingFile)
        for (auto& job : std::exchange(heldForExport, {}))
            job.reload ? installReload(std::move(job)) : prepareQubHandover(std::move(job));
    // A load that was overtaken or refused never reaches the installer, so its end is noticed here
    // instead.
    if (!with.requests.isAnyInFlight() && with.mapLink.endLoads())
        with.mapLink.rebuild();
}

QubLoadOutcome LaneLoader::loadQubNow(int lane, const std::string& path, bool asPreview)
{
    if (!core::isLane(lane))
        return noSuchLane(path);
    if (context.renderingFile)
        return {.error = standalone::loadDuringExport};
    // Overtakes a load already on its way to the lane, which would otherwise replace this set
    // later. It comes after the export check, so a refused call leaves that load alone.
    with.requests.cancel(lane);
    return with.installer.handOverQub({.lane = lane, .path = path, .isPreview = asPreview},
                                      buildForEngine(context, path));
}

void LaneLoader::reloadQubAsync(int lane, std::string path, Callback callback)
{
    if (!core::isLane(lane)) {
        if (callback)
            callback(noSuchLane(path));
        return;
    }
    // Like a restore, the reload keeps the lane's settings; unlike a load, it leaves the map measuring.
    Job job{.load = {.lane = lane, .path = std::move(path)},
            .ticket = with.requests.begin(lane, QubLoadOrigin::Restore),
            .kit = context.isKitInputMode(),
            .callback = std::move(callback),
            .reload = true};
    runOnLoadThread(
        context,
        [this, job = std::move(job)]() mutable {
            job.build = buildForEngine(context, job.load.path);
            return std::move(job);
        },
        [this](Job job) { installReload(std::move(job)); });
}

void LaneLoader::installReload(Job job)
{
    if (!isWanted(job))
        return;
    // The export renders the set that the lane had when it began; the file that was written over plays after it.
    if (context.renderingFile)
        return heldForExport.push_back(std::move(job));
    with.requests.finish(job.ticket);
    // Passes no measurement. If the new file has the same identity as the old one, the installer
    // forgets the alignments cached for it.
    const auto outcome = with.installer.handOverQub(job.load, std::move(job.build));
    if (job.callback)
        job.callback(outcome);
}

void LaneLoader::selfHealDropQub(int lane, std::vector<std::string> sources)
{
    if (!core::isLane(lane) || sources.empty())
        return;
    // Counted before the list is moved into the task, since both the log and the final step need
    // the number.
    const auto sourceCount = sources.size();
    log::trace(traceHealBegan, {lane, sourceCount});
    runOnLoadThread(
        context,
        [this, job = begin({.lane = lane}, {}), sources = std::move(sources),
         id = with.unsaved.instanceId()]() mutable {
            const auto folder = unsavedSubfolder(id).getFullPathName().toStdString();
            auto drop = core::buildDropQub(std::move(sources), folder, lib::trim::autoTrimSettings(),
                                           lib::drumTypeOfLane(job.load.lane));
            job.load.path = drop.path;
            // With an empty path nothing was made from the sources. The job then comes back
            // without a build, and installHealed ends it.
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
        with.requests.finish(job.ticket);
        return log::trace(traceHealNotBuilt, {lane, drop.status, sourceCount});
    }
    // The install may wait for an export, so the callback keeps its own copies.
    job.callback = [this, lane, sourceFiles = drop.sourceFiles, name = fs::fileName(drop.path)](const auto& outcome) {
        if (!outcome.error.empty())
            return log::trace(traceHealNotLoaded, {lane, outcome.errorKind, outcome.errorDetail});
        auto& record = context.retainedState.unsaved;
        record.present = true;
        record.dropSources[lane] = sourceFiles;
        log::trace(traceHealed, {lane}, name);
    };
    // Goes in without a measurement. If an export holds it back, it later passes through
    // prepareQubHandover like any load and may get one then.
    install(std::move(job));
}

} // namespace bt6
