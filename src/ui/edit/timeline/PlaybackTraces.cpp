/*
 * Samples playback on each tick and writes it to the trace log at three paces. Frame statistics
 * come first and are handled whether or not the lane plays; the start and progress traces need a
 * playing lane. The lane's strip and the overview are given counters held here, which are emptied
 * with the frame statistics, so that a report covers just its own stretch of time.
 */
#include "ui/edit/timeline/PlaybackTraces.h"

namespace bt6::ui::edit {
namespace {

constexpr int startTraceTicks = 30;
constexpr double frameReportMs = 2000.0;
constexpr std::uint16_t startTrace = 2065, progressTrace = 2066, framesTrace = 2075, frameDetailsTrace = 2076;

} // namespace

PlaybackTraces::PlaybackTraces(const ViewContext& viewContext, WaveColumn& column, TimelineNavigator& timeline)
    : context(viewContext), lane(column.lane), navigator(timeline)
{
    // The strip and the overview get pointers to this one member, so this object has to outlive
    // their use of it.
    lane.strip.mirror.stats = &mirrorStats;
    column.overview.setMirrorStats(&mirrorStats);
}

void PlaybackTraces::tick(double seconds)
{
    reportFrameStats();
    if (!lane.playback.isPlaying())
        return ticksPlayed.reset();

    // An empty count means stopped, so the start time is taken once per run. traceStart subtracts
    // it from the clock, so the transport's stamp must share that time base. Without a transport,
    // or with a stamp of 0, the clock itself serves.
    if (!ticksPlayed) {
        const auto stamp = context.hooks.transport != nullptr ? context.hooks.transport->transportStamp() : 0;
        playStartMicros = stamp > 0 ? stamp : context.clock.nowMicros();
    }
    ticksPlayed = ticksPlayed.value_or(0) + 1;
    if (*ticksPlayed <= startTraceTicks)
        traceStart();
    // The time of the last trace survives a stop, so a run that begins a second or more after it
    // traces progress on its first tick.
    if (seconds - lastProgressSeconds >= 1.0) {
        lastProgressSeconds = seconds;
        traceProgress();
    }
}

void PlaybackTraces::traceStart()
{
    auto* const transport = context.hooks.transport;
    context.trace(startTrace, {static_cast<double>(context.clock.nowMicros() - playStartMicros) / 1000.0,
                               navigator.playheadSamples(), lane.playback.displayedPlayhead(),
                               transport != nullptr && transport->captureStartPending(), *ticksPlayed});
}

void PlaybackTraces::traceProgress()
{
    const auto& window = lane.window();
    const auto& playback = lane.playback;
    context.trace(progressTrace, {context.model.mode(), navigator.isFollowing(), navigator.playheadSamples(),
                                  playback.displayedPlayhead(), window.startSample(), window.spanSamples(), window.length(),
                                  window.zoom(), context.model.timelineSamples(), lane.strip.fullRenders,
                                  lane.strip.partialRenders, lane.logic.layout().size(),
                                  lane.waveform().coverage() - std::llround(window.end()), playback.coverageAtStart(), playback.run()});
}

void PlaybackTraces::reportFrameStats()
{
    auto& frames = lane.playback.frames;
    auto* const diagnostics = context.hooks.diagnostics;
    const double nowMs = context.clock.nowMillis();
    if (frames.isRunning() && statsSinceMs) {
        // Nothing is cleared on this way out, so the counters go on adding up: at 1900 ms this
        // returns, at 2010 ms it reports, with 2010 as the first value.
        if (nowMs - *statsSinceMs < frameReportMs)
            return;

        const auto& stats = frames.stats;
        const auto [afterOne, afterTwo, afterMore] = stats.repaintsAfterPeriods;
        const auto load = diagnostics != nullptr ? diagnostics->takeMessages() : logic::MessageLoad();
        context.trace(framesTrace, {nowMs - *statsSinceMs, stats.callback.count, stats.movedFrames, stats.lateFrames,
                                    stats.beyondCoverageFrames, afterOne, afterTwo, afterMore, load.ticks, load.tickMs,
                                    load.longestTickMs, load.paints, load.paintMs, load.longestPaintMs});
        diag::TraceArgs details{mirrorStats.uploads, mirrorStats.uploadBytes, mirrorStats.copiedBytes};
        for (const auto& timing : {stats.reportLatency, stats.lateness, stats.callback, stats.paint, stats.requestToPaint})
            for (const auto value : std::initializer_list<diag::TraceValue>{timing.count, timing.sumMs, timing.maxMs})
                details.add(value);
        context.trace(frameDetailsTrace, details);
    }
    // A window that starts afresh counts only its own load.
    if (frames.isRunning() && !statsSinceMs && diagnostics != nullptr)
        diagnostics->takeMessages();
    // Reached after a report, when a window opens and while the frames are not running, which
    // keeps idle time out of the next window.
    frames.stats = {};
    mirrorStats = {};
    statsSinceMs = frames.isRunning() ? std::optional(nowMs) : std::nullopt;
}

} // namespace bt6::ui::edit
