/*
 * Keeps at most one measure job going and writes its results into the session's hits. A start
 * copies the audio windows, orders the items, passes on detectors that still fit and hands the job
 * to the analysis runner. Batches and the end come back through the job hook, and each result is
 * stored only if its hit and window are unchanged. Stopping a job just sets a flag: it stays in
 * `running` until its end is reported, and no other can start before that.
 */
#include "map/measure/MeasureScheduler.h"

#include <utility>

namespace bt6::map {
namespace {

// A job reads nothing but the align mode from the lane settings, so a change to the others need
// not stop it.
bool alignsAlike(const engine::DetectSettings& a, const engine::DetectSettings& b) noexcept
{
    return a.alignMode == b.alignMode;
}

} // namespace

MeasureScheduler::MeasureScheduler(MapStore& mapStore, EnginePort& enginePort, const SessionHooks& sessionHooks,
                                   PassStats& planStats, fn::Fn<void()> onResults)
    : store(mapStore), port(enginePort), hooks(sessionHooks), stats(planStats), resultsApplied(std::move(onResults))
{}

// Returns the number of hits to be measured, or 0 when no job was started. Requests without a
// valid window are left out, so the number can be smaller than that of the requests.
std::size_t MeasureScheduler::startMeasureJob(const PassContext& context, std::span<const MeasureRequest> requests,
                                              MapKind kind)
{
    // A cancelled job still blocks a new one here, which keeps two jobs from using a shared
    // detector at once.
    if (!hooks.canRunJobs() || loadInProgress || running)
        return 0;
    auto items = makeItems(requests, kind);
    const auto count = items.size();
    if (count == 0)
        return 0;
    orderItems(items);

    auto job = std::make_shared<MeasureJob>();
    job->items = std::move(items);
    job->instruments = context.laneInstruments;
    job->laneSettings = context.laneSettings;
    job->polarity = context.polarity;
    job->detectorSettings = context.detectorSettings;
    job->fileBacked = context.fileBacked;
    // Shared with `lastProgress`, so the counts can still be read when the job is gone.
    job->progress = lastProgress = std::make_shared<Ajp6>();
    job->progress->total = std::ssize(job->items);
    if (const auto& windows = store.liveWindows; windows.active) {
        job->focus = windows.focus;
        if (!windows.armed)
            job->earlyPosition = windows.center.position;
    }
    // Compares the job's instruments and detector settings with earlier ones, so these must be
    // filled in by now.
    equip(*job);

    running = std::move(job);
    startedInKitMode = store.kitMode;
    // Noted before the launch, because votes that come back are checked against these revisions.
    for (int lane = 0; lane < core::laneCount; ++lane)
        polarityRevisions[lane] = port.polarityRevision(lane);
    launch();
    return count;
}

std::vector<Aw6> MeasureScheduler::makeItems(std::span<const MeasureRequest> requests, MapKind kind)
{
    std::vector<Aw6> items;
    decltype(windowCache) used;
    for (const MeasureRequest& request : requests) {
        const auto serial = request.captureSerial;
        const auto stamp = store.captureRing.stampOf(serial, request.lane, request.sourcePosition);
        if (stamp == 0)
            continue;

        // The job reads the samples while the session goes on using its ring, so it gets a copy.
        // One made for an earlier call serves again as long as the stamp is the same.
        auto& copy = windowCache[serial];
        if (copy.ringStamp != stamp) {
            const auto window = store.captureRing.windowOf(serial);
            copy = {stamp, std::make_shared<const std::vector<float>>(window.begin(), window.end())};
        }
        used.emplace(serial, copy);

        const Hit* hit = store.map(kind).findHitAt(request.lane, request.sourcePosition);
        const Arf6 key{request.lane, request.sourcePosition, serial, hit != nullptr ? hit->tag : 0, stamp, kind};
        items.push_back({request, key, copy.samples});
    }
    // Drops the copies that this call had no use for. Items that still hold one keep it alive.
    windowCache = std::move(used);
    return items;
}

/// What will be heard soonest comes first: the focus, then the rest of the track from there on, then its beginning.
void MeasureScheduler::orderItems(std::vector<Aw6>& items) const
{
    const auto& windows = store.liveWindows;
    if (!windows.mirror && !windows.active)
        return;

    // With the mirror's stretch ending at 5000, a lane's hits at 1000, 6000 and 8000 outside the
    // focus are measured in the order 6000, 8000, 1000. Without a mirror the reference is 0, which
    // leaves them in plain order of position.
    const auto reference = windows.mirror ? windows.mirror->ahead.end : 0;
    std::ranges::stable_sort(items, {}, [&](const Aw6& item) {
        const auto position = item.request.position;
        const bool inFocus = windows.active && windows.focus.contains(position);
        const bool sooner = inFocus && !windows.armed ? windows.focus.ahead.contains(position) : position >= reference;
        // False sorts before true, hence the negations.
        return std::tuple(item.key.lane, !inFocus, !sooner, position);
    });
}

void MeasureScheduler::equip(MeasureJob& job)
{
    // Taken out whether it fits or not, so an interrupted job is continued by the next one or not
    // at all.
    const auto previous = std::exchange(interrupted, nullptr);
    const bool carryOver =
        previous && previous->instruments == job.instruments && previous->detectorSettings == job.detectorSettings;
    // The detector goes on from its last hit, so it is carried over only while that hit is
    // unchanged.
    for (int lane = 0; carryOver && lane < core::laneCount; ++lane)
        if (const auto& measurer = previous->measurers[lane]; measurer.lastHit && hitOf(*measurer.lastHit) != nullptr)
            job.measurers[lane] = measurer;

    // Fills the place only if no measurer was carried over. It comes without a last hit, so the
    // job resets its hit state before the first measurement.
    auto& detector = job.measurers[adopted.lane].detector;
    if (!detector && adopted.detector && adopted.instrument.lock() == job.instruments[adopted.lane] &&
        adopted.detector->settings() == job.detectorSettings)
        detector = adopted.detector;
}

void MeasureScheduler::launch()
{
    const auto onBatch = lifetime.guard([this](const MeasureBatch& batch) { applyBatch(batch); });
    const auto onEnd = lifetime.guard([this](const MeasureBatch& rest) { complete(rest); });
    // The closure owns a share of the job, which therefore outlives `running` if need be. Only the
    // posted callbacks touch the session.
    hooks.analysisRunner([job = running, post = hooks.jobHook, onBatch, onEnd] {
        auto rest = runMeasureJob(*job, [&](MeasureBatch batch) { post(std::bind_front(onBatch, std::move(batch))); });
        post(std::bind_front(onEnd, std::move(rest)));
    });
}

void MeasureScheduler::applyBatch(const MeasureBatch& batch)
{
    // Relies on the batches arriving before the end of their job, while `running` is still the one
    // they came from.
    if (applyLaneJobResult(*running, batch))
        resultsApplied();
}

void MeasureScheduler::complete(const MeasureBatch& rest)
{
    // Cleared first, so that `resultsApplied` can start the next job. That is also why `running`
    // is looked at again below.
    const auto job = std::exchange(running, nullptr);
    // Only a job that was told to finish early, and whose results still count, is kept for the
    // next one to continue.
    if (applyLaneJobResult(*job, rest) && job->progress->finishEarly)
        interrupted = job;
    // Called for a cancelled job too, since its end makes room for another.
    resultsApplied();
    if (!running)
        forgetLastJob();
}

/// False when the job no longer counts.
bool MeasureScheduler::applyLaneJobResult(const MeasureJob& job, const MeasureBatch& batch)
{
    // Results for other instruments are dropped as a whole, votes included.
    if (job.progress->cancel || job.instruments != port.instruments()) {
        forgetLastJob();
        return false;
    }

    std::ranges::for_each(batch.votes, [this](const Apr6& vote) { applyVote(vote); });
    for (const Ajr6& result : batch.results) {
        if (Hit* hit = hitOf(result.key)) {
            hit->cachedOffset = result.offset;
            hit->cachedFraction = result.fraction;
            hit->cachedLayer = result.sample;
            hit->cachedSignature = result.signature;
        }
    }
    return true;
}

// One changed hit among the voters discards the whole vote, as its share can't be taken out of the
// tally. The results in the same batch are judged hit by hit.
void MeasureScheduler::applyVote(const Apr6& vote)
{
    // A polarity published or withdrawn since the job began is newer than the vote: withdrawn, as when the toms'
    // splits choose other drums for their strokes, it is judged again on what the lane plays now.
    if (port.polarityRevision(vote.lane) != polarityRevisions[vote.lane] ||
        !std::ranges::all_of(vote.voted, [this](const Arf6& key) { return hitOf(key) != nullptr; }))
        return;
    stats.noteVote(vote.lane, vote.tally);
    // Publishes what the statistics hold once the vote is noted, not the vote's own decision.
    port.publishPolarity(vote.lane, stats.polarityInverted[vote.lane]);
}

/// Null unless the hit and its window are still the same.
Hit* MeasureScheduler::hitOf(const Arf6& key) const noexcept
{
    // The position alone is not enough: the tag and serial show a hit that was replaced there, and
    // the stamp a window that has changed under the same serial.
    Hit* hit = store.map(key.map).findHitAt(key.lane, key.sourcePosition);
    const bool same = hit != nullptr && hit->captureSerial == key.captureSerial && hit->tag == key.tag &&
                      store.captureRing.stampOf(key.captureSerial, key.lane, key.sourcePosition) == key.ringStamp;
    return same ? hit : nullptr;
}

void MeasureScheduler::abandon() noexcept
{
    if (running)
        running->progress->cancel = true;
}

void MeasureScheduler::abandonIfOutdated()
{
    if (running && (startedInKitMode != store.kitMode || running->instruments != port.instruments() ||
                    !std::ranges::equal(running->laneSettings, store.laneDetectSettings, alignsAlike)))
        abandon();
}

void MeasureScheduler::finishEarly() noexcept
{
    if (running)
        running->progress->finishEarly = true;
}

// The cancelled job still reports its end and calls `resultsApplied`; with `loadInProgress` set,
// no new job can start from there.
void MeasureScheduler::invalidateForLoad()
{
    store.liveWindows.pendingUpdate.reset();
    forgetLastJob();
    loadInProgress = true;
    abandon();
}

void MeasureScheduler::adoptDetector(int lane, const std::shared_ptr<const Instrument>& instrument,
                                     std::shared_ptr<detect::Al6> detector)
{
    // Only the latest detector is kept, whichever lane it is for. The instrument is held weakly,
    // so this doesn't keep it alive.
    adopted = {lane, instrument, std::move(detector)};
}

void MeasureScheduler::forgetLastJob()
{
    interrupted.reset();
    // A running job is not affected, because its items share ownership of their windows.
    windowCache.clear();
}

} // namespace bt6::map
