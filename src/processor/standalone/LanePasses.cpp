/*
 * Runs the analyses that follow the first one of the loaded file and puts their results into the
 * track map. The re-pass over the whole lane, the fill of missing capture windows and the track
 * map's finish tasks all go through analyse(), which renders on the session's pool and delivers
 * under the state lock. On delivery each of them checks again that its result still belongs to the
 * current audio. The re-pass holds its reservation in repassRange and the fill its stop flag in
 * fillCancel, so cancelling works through these two, and a late result meets them as it arrives.
 */
#include "processor/standalone/LanePasses.h"

#include "core/log/Log.h"
#include "map/finish/WindowFinishing.h"

namespace bt6 {
namespace {

using map::finish::FinishWindow;

constexpr std::uint16_t traceWindowsFilled = 0x0330, traceFillFailed = 0x0303;

} // namespace

// A file whose rate no longer matches the session's counts as absent, and so does one under kit
// input mode; readiness(), the fill and the finish source all stand back on the same test.
bool LanePasses::hasAnalysedFile() const noexcept
{
    return session.loaded.analysed && !session.sourceRateDiffers() && !context.isKitInputMode();
}

DetectionWatch::Analyser LanePasses::readiness() const
{
    using enum DetectionWatch::Analyser;
    // Absence is tested first, so a job that runs without a usable file gives Absent, not Busy.
    return !hasAnalysedFile() ? Absent : session.isBusy() ? Busy : Ready;
}

void LanePasses::analyse(int lane, map::AnalysisInput input, map::RenderOptions options,
                         std::function<void(map::PreChainResult&)> onResult)
{
    // The job holds its own share of the audio, so loading another file meanwhile does not free
    // the samples under it. RenderOptions carries the cancel flag as a bare pointer; what onResult
    // captures has to keep that flag alive, and the job keeps onResult.
    session.pool.addJob([=, this, audio = session.player.audio(), rate = session.loaded.sessionRate] {
        const auto result = std::make_shared<map::PreChainResult>();
        try {
            map::renderLanePreChainFromBuffer(*audio, rate, rate, lane, input, options, *result);
        } catch (const std::bad_alloc&) {
            *result = {.failed = true};
        }
        // A render that ran out of memory is posted like any other, with only `failed` set, so
        // that callers can clean up in one place.
        context.postLocked([onResult, result] { onResult(*result); });
    });
}

void LanePasses::runPreRepass(int lane)
{
    const core::Range track{0, session.length()};
    context.map.store.trackCoverage.markStale(lane, track);
    // The range is reserved before the job starts; finishRepass() applies it or cancelRepass()
    // gives it back.
    repassRange = map::queueLaneRange(context.map, lane, track);

    const auto job = session.beginJob(JobStage::Analysing, session.loaded.file.getFileName());
    analyse(lane, session.laneAnalysisInput(lane),
            {.cancel = &job->cancel, .progress = [job](double done) { job->progress = done; }},
            [this, job](const auto& result) { finishRepass(job, result); });
}

void LanePasses::finishRepass(const JobHandle& job, const map::PreChainResult& result)
{
    if (!session.endJob(job))
        return;

    if (repassRange && !result.failed && !job->cancel && !session.sourceRateDiffers()) {
        const int tag = context.map.store.trackMap.passOption + 1;
        // The exchange empties repassRange as the range is applied, so a later cancel() cannot
        // give back a range that has its result. The tag is one above the present pass: pass 4
        // gives 5.
        map::applyLaneResults(context.map, *std::exchange(repassRange, {}), result.lanes, tag, result.windowRing.get());
        map::stampAndReanchor(context.map, tag);
    } else {
        cancel();
    }
    session.publishTrackMap();
}

void LanePasses::followLane(int fromLane, int toLane)
{
    // The reservation is applied or given back by its lane, so it has to move too; one held for
    // lane 2 becomes one for lane 5 after followLane(2, 5).
    if (repassRange && repassRange->lane == fromLane)
        repassRange->lane = toLane;
    session.measureArticulations(toLane);
}

void LanePasses::cancel()
{
    // A fill stopped before it delivered is asked for again, once whatever stopped it has left the lane's hits as
    // they are to stay.
    if (fillCancel) {
        *fillCancel = true;
        // Only the flag is set here. fillCancel itself stays until the stopped fill delivers, and
        // until then pollWindowFill() starts no other.
        lastFill = {};
    }
    cancelRepass();
}

void LanePasses::cancelRepass()
{
    if (const auto reserved = std::exchange(repassRange, {}))
        map::unqueueLaneRange(context.map, *reserved);
}

void LanePasses::followNewRate()
{
    cancel();
    // cancel() forgets the key only while a fill runs. A finished fill's key must go as well,
    // because lane, pass and restore count can be the same after a change of rate.
    lastFill = {};
}

void LanePasses::pollWindowFill()
{
    auto& trackMap = context.map;
    const int lane = session.editLane(), pass = trackMap.store.trackMap.passOption;
    const FillKey key{lane, pass, context.restoreCount};
    // The exchange stands last, so a tick that is held back does not use up the key. While the
    // session is busy lastFill stays as it was; the first free tick records the key and goes on,
    // and the next one finds it equal and returns.
    if (!hasAnalysedFile() || fillCancel || session.isBusy() || trackMap.finishing.jobOf(lane) != nullptr ||
        !trackMap.finishing.pendingFinishRanges(lane).empty() || std::exchange(lastFill, key) == key)
        return;

    const core::Range track{0, session.length()};
    auto input = session.laneAnalysisInput(lane);
    input.captureAt = trackMap.store.refiner.collectUncapturedHits(lane, track);
    if (input.captureAt.empty())
        return;

    input.tailWindows = map::pickRefineCandidates(trackMap, lane, track);
    fillCancel = std::make_shared<std::atomic<bool>>(false);
    const auto finish = [=, this, cancelFlag = fillCancel, generation = session.generation(),
                         wanted = input.captureAt.size(), startMs = context.clock.nowMillis()](const auto& result) {
        // Cleared on every path, or no further fill could start; the flag lives on in cancelFlag,
        // which is still read below.
        fillCancel.reset();
        if (generation != session.generation())
            return;

        // Counted from the request, so the wait in the pool is included: 2500 ms give 2.5.
        const double seconds = (context.clock.nowMillis() - startMs) / 1000.0;
        if (result.failed)
            return log::trace(traceFillFailed, {lane, track.end, wanted, pass, seconds});
        // Stopped after it had ended: it read the audio as it was before, perhaps at another rate.
        if (*cancelFlag)
            return;

        const int filled = map::applyRefinedWindows(context.map, lane, result.lanes, result.windowRing.get());
        log::trace(traceWindowsFilled, {lane, track.end, wanted, filled, pass, seconds});
        if (filled > 0)
            context.map.rebuildMap();
    };
    // The input is moved only now, after `finish` has taken the number of wanted hits from it.
    analyse(lane, std::move(input), {.useList = true, .cancel = fillCancel.get()}, finish);
}

// Every load and every pass begins a generation, so that is enough to name the audio.
FinishWindow LanePasses::wholeFile() const
{
    return {0, session.length(), session.generation()};
}

std::shared_ptr<const map::finish::Fsa6> LanePasses::makeFinishSource(int lane)
{
    if (!hasAnalysedFile() || !core::isLane(lane))
        return nullptr;

    return std::make_shared<map::finish::Fsa6>(
        map::finish::Fsa6{.kind = map::finish::SourceKind::File,
                          .delegatedPlanner =
                              [window = wholeFile()](auto& windows) {
                                  // The window is fixed when the source is made. Once the
                                  // generation or the length changes, startFinishTask() refuses a
                                  // task that still carries it.
                                  windows.push_back(window);
                                  return true;
                              },
                          .preparedInput = session.laneAnalysisInput(lane),
                          .taskSink = [this](map::AnalysisTask task) { return startFinishTask(std::move(task)); }});
}

bool LanePasses::startFinishTask(map::AnalysisTask task)
{
    using map::finish::Stage;
    if (task.window != wholeFile())
        return false;

    const auto bookProgress = [timer = task.timer, length = task.window.end,
                               booked = std::int64_t{-1}](double done) mutable {
        // The first report only begins the stage and sets the base; later ones book what was
        // gained since. With a length of 1000, reports of 0, 0.25 and 0.5 begin the stage, then
        // book 250 twice.
        const auto covered = std::min(length, static_cast<std::int64_t>(static_cast<double>(length) * done));
        if (booked < 0)
            timer->begin(Stage::Analyse);
        else if (covered > booked)
            timer->mark(Stage::Analyse, covered - booked);
        booked = covered;
    };
    analyse(task.lane, task.input, {.cancel = task.cancel.get(), .progress = bookProgress},
            [this, task](const auto& result) {
                // The audio may have changed during the render. The completion is called either
                // way, with a result made from the window alone when the render is of no use.
                const bool usable = !result.failed && task.window == wholeFile();
                task.completion(std::make_shared<map::finish::Fst6>(
                    usable ? map::finish::resultFromLane(result.lanes, result.windowRing.get(), task.lane, task.window)
                           : map::finish::Fst6{task.window}));
            });
    return true;
}

} // namespace bt6
