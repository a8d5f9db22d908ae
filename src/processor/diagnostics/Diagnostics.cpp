/*
 * Turns the state of an instance into log lines, driven by poll(). A tick takes one clock reading
 * for its throttles, passes the log switch on to the block tracer, empties the rings that other
 * code has filled and then samples counters and status. Three ways of holding back lines are used:
 * a throttle for periodic status, a comparison with the last line for counters that seldom move,
 * and flags for what is said once. The constructor takes the first counter values as the baseline,
 * so poll() reports changes from there.
 */
#include "processor/diagnostics/Diagnostics.h"

#include "core/log/Log.h"
#include "engine/lane/Lane.h"
#include "processor/host/ReaperSettings.h"

#include <algorithm>
#include <array>
#include <bit>

namespace bt6 {

namespace {

enum TraceCode : std::uint16_t {
    InstanceMade = 0x0104,
    AuditionCacheCounters = 0x0150,
    BlockLoad = 0x0160,
    Rewinds = 0x0171,
    HostRate = 0x0172,
    LaneStatus = 0x0501,
    KitStatus = 0x0504,
    KitEvents = 0x0505,
    LoadedSets = 0x0508,
    WorkerCounters = 0x0533,
    RenderAhead = 0x081D,
    UnboundHost = 0x0420,
    Version = 0x0A20,
    Status = 0x0A22,
};

constexpr int traceFormatVersion = 5;

/// The same to the bit, so that they would be written alike.
bool areSameValues(const diag::TraceArgs& a, const diag::TraceArgs& b) noexcept
{
    // Comparing the bits lets a NaN equal itself, where == would report a change on every tick. It
    // also tells 0.0 from -0.0, which can be written differently.
    return std::ranges::equal(a.values(), b.values(), [](const diag::TraceValue& x, const diag::TraceValue& y) {
        return x.isReal == y.isReal && x.integer == y.integer &&
               std::bit_cast<std::uint64_t>(x.real) == std::bit_cast<std::uint64_t>(y.real);
    });
}
constexpr double laneStatusSeconds = 4.0;

} // namespace

void Diagnostics::noteHostAtEditorOpen()
{
    // The flag is set only once a note has been returned, so an opening that yields none leaves
    // the question open for the next one.
    if (context.isAraBound() || hostNoted)
        return;
    if (const auto note = context.host.noteAtEditorOpen(transport.reaper.appVersion())) {
        hostNoted = true;
        log::trace(UnboundHost, {context.instanceNumber(), note->majorVersion}, note->text);
    }
}

bool Diagnostics::Throttle::isDue(double now) noexcept
{
    // The period counts from the last line let through, not from a fixed grid, so a late call is
    // not followed by a burst. With 1000 ms and calls at 0, 990 and 1010, those at 0 and 1010
    // pass, and the next can pass from 2010. The initial -HUGE_VAL makes the first call due.
    if (now - lastMs < periodMs)
        return false;
    lastMs = now;
    return true;
}

Diagnostics::Diagnostics(ProcessorContext& shared, AudioProbes& audioProbes, HostTransport& hostTransport,
                         const LatencyReport& latencyReport, KitSupervisor& kitSupervisor)
    : context(shared), probes(audioProbes), transport(hostTransport), latency(latencyReport), kit(kitSupervisor),
      lanes(shared, kitSupervisor)
{
    log::trace(InstanceMade, {context.host.wrapper, context.host.allowsLaneOutputsByDefault()},
               context.host.programPath);
    // Nothing is written for these yet: the first call for a code just stores its values.
    traceCounters();
    // Read here so that the first run already has a value to show.
    readRenderAhead();
}

void Diagnostics::poll()
{
    nowMs = context.clock.nowMillis();
    transport.playStarts().drain([this](const TransportCapture& start) { tracePlayStart(start); });

    // The audio thread picks this up at the start of its next traced block call, so records may
    // still arrive after the log goes off. They stay in the ring until it is on again.
    probes.tracer.enabled = log::isEnabled();
    if (probes.tracer.enabled) {
        drainBlockTraces();
        traceStatus();
        lanes.traceDigests();
    }
    // Outside the switch, because windows with overfull blocks are reported even while block
    // tracing is off.
    drainLoadReports();
    lanes.traceBlendSettled();
    traceCounters();

    // The two inputs have different status lines, and neither is due while the transport stands
    // still.
    if (transport.isPlaying())
        context.isKitInputMode() ? traceKitStatus() : traceLaneStatus();
    probes.kit.traceJumpBlocks();
    probes.hitLog.trace();
}

/// The first values are only remembered. Values the same as the last ones are not formatted again.
void Diagnostics::traceOnChange(std::uint16_t code, const diag::TraceArgs& values)
{
    // try_emplace leaves an existing entry alone and tells whether this code is new, so one lookup
    // serves both cases.
    const auto [entry, isFirst] = lastTraces.try_emplace(code);
    auto& last = entry->second;
    if (!isFirst && areSameValues(last.values, values))
        return;
    last.values = values;
    // Values that differ in their bits may still format to the same text, so the text is compared
    // as well. The new values are stored even then, which spares the formatting next time.
    auto line = core::formatTraceLine(code, values);
    if (isFirst)
        last.line = std::move(line);
    else if (line != last.line)
        log::write(last.line = std::move(line));
}

void Diagnostics::readRenderAhead()
{
    // Other hosts keep the default value of renderAheadMs.
    if (context.host.isReaper)
        renderAheadMs = readReaperRenderAhead(juce::File(context.host.programPath));
}

// The render-ahead shown is the one read before the run; it is read again for the next.
void Diagnostics::tracePlayStart(const TransportCapture& start)
{
    // The capture carries a time in microseconds of the clock, so its age is taken off the wall
    // time. A start at 4750000 that is handled at 5000000 lies 250 ms before the present wall
    // time.
    const auto wallMs = context.clock.wallMillis() - (context.clock.nowMicros() - start.startTime) / 1000;
    log::write(formatTransportCapture(start, context.host.description.toStdString()));
    log::trace(RenderAhead, {context.host.isReaper, 0, renderAheadMs, latency.hostRenderAhead(), 0,
                             latency.captureLatencySamples(), wallMs});
    readRenderAhead();
}

void Diagnostics::drainBlockTraces()
{
    // Comes before the drain, so that the version line precedes the first block records. It is
    // written once for the instance, even if the log is switched off and on.
    if (!std::exchange(versionTraced, true))
        log::trace(Version, {context.instanceNumber(), traceFormatVersion, context.host.wrapper, 0},
                   BT6_VERSION " " + context.host.description);

    probes.tracer.records.drain([this](const diag::BlockTraceRecord& record) {
        // The tracer does not put in the instance number; it is added here as the leading value,
        // ahead of those recorded.
        diag::TraceArgs values{context.instanceNumber()};
        for (const auto value : record.values.values())
            values.add(value);
        log::trace(record.code, values, record.note.data());
    });
}

void Diagnostics::traceStatus()
{
    const auto& tracer = probes.tracer;
    if (std::exchange(seenTracedBlocks, tracer.tracedBlocks.load()) != seenTracedBlocks)
        tracedBlocksChangedMs = nowMs;
    if (!statusLine.isDue(nowMs))
        return;

    const auto& session = context.map;
    // The fourth value is an age in milliseconds, or -1 while tracedBlocksChangedMs is still
    // empty.
    log::trace(Status, {context.instanceNumber(), seenTracedBlocks, tracer.lastFinishedBlock.load(),
                        tracedBlocksChangedMs ? nowMs - *tracedBlocksChangedMs : -1.0, tracer.droppedRecords.load(),
                        tracer.lostEvents.load(), session.store.prepared, session.store.liveGeneration,
                        session.plans.planGeneration(), session.plans.measuring.laneJobRunning(),
                        context.auditionCache.generation()});
}

void Diagnostics::drainLoadReports()
{
    probes.timer.windows.drain([this](const diag::BlockWindowStats& window) {
        // A skipped window is still taken from the ring. Its return comes before the count of
        // dropped windows is settled, so those drops are carried over to the next window that is
        // written.
        if (!probes.tracer.enabled && window.blocksOverFull == 0)
            return;
        diag::TraceArgs values{context.instanceNumber(), window.blocks,         window.blocksOverHalf,
                               window.blocksOverFull,    window.overruns,       window.worstBlockNumber,
                               window.largestBlockSize,  window.worstBlockSize, window.inputMode,
                               window.playing,           window.sampleRate,     window.averageLoad,
                               window.worstLoad,         window.largestInterval};
        for (const double micros : window.worstPhaseMicros)
            values.add(micros);
        // droppedWindows is a running total, and the line shows its growth: with 3 seen before and
        // 5 now it says 2, and 5 is remembered.
        const std::int64_t dropped = probes.timer.droppedWindows;
        values.add(dropped - std::exchange(seenDroppedWindows, dropped));
        log::trace(BlockLoad, values);
    });
}

void Diagnostics::traceCounters()
{
    const auto cache = context.auditionCache.counters();
    traceOnChange(AuditionCacheCounters, {cache.overflows, cache.offlineWaits, cache.lostWrites});

    const auto& follower = context.engine.transport();
    traceOnChange(Rewinds, {follower.rewinds.load()});
    // Rounding to thousandths keeps a slight drift from writing lines: 1.0004 gives 1000 just as
    // 1.0 does, while 1.0006 gives 1001.
    traceOnChange(HostRate, {std::lround(follower.currentRatio * 1000.0), follower.rateLockEvents.load()});

    // The feed may have no worker, and then there is nothing to compare; the last values stay for
    // when one is back.
    if (const auto* worker = kit.feed().worker()) {
        const auto& stats = worker->stats();
        traceOnChange(WorkerCounters, {stats.threadsInUse.load(), stats.threadLimit.load(), stats.computePath.load(),
                                       stats.struggleEvents.load()});
    }
}

/// For the first seconds of a run, in which a lane that stays silent is noticed.
void Diagnostics::traceLaneStatus()
{
    const auto& onsets = probes.onsets;
    const std::int64_t played = onsets.framesPlayed;
    const double seconds = static_cast<double>(played) / context.usableSampleRate();
    // isDue has to come last, since asking it uses up the period. An unchanged frame count means
    // that no audio has been played since the last line. At a rate of 48000 the lines end at
    // 192000 frames, which is 4 seconds.
    if (played == seenFramesPlayed || seconds >= laneStatusSeconds || !laneStatusLine.isDue(nowMs))
        return;

    seenFramesPlayed = played;
    const int lane = context.currentLane;

    // Why the lane's detector turned onsets down since the last line; the other lanes start afresh too.
    using enum dsp::CandidateClass;
    std::array<int, 4> rejected{};
    for (int each = 0; each < core::laneCount; ++each) {
        auto& scan = context.engine.lane(each).scan;
        // The order of the reasons is the order of rejected[0] to rejected[3] in the line, so a
        // change here changes what its columns mean.
        for (std::size_t i = 0; const auto reason : {Retrigger, QuietButStrong, TooWeak, BelowFloor}) {
            const int count = scan.takeRejectCount(reason);
            if (each == lane)
                rejected[i] = count;
            ++i;
        }
    }
    log::trace(LaneStatus, {context.inputMode() == params::InputMode::Live, latency.samples(), lane,
                            context.engine.laneInstrument(lane) != nullptr, context.laneValue(lane, "blend"),
                            transport.position().load(), onsets.startPosition.load(), onsets.firstInput.load(),
                            onsets.firstOutput.load(), rejected[0], rejected[1], rejected[2], rejected[3],
                            context.engine.mixer().peak(0), kit.stemsReady(), seconds});
}

void Diagnostics::traceKitStatus()
{
    const auto& pipeline = kit.pipelineStatus();
    const auto* worker = kit.feed().worker();
    // Waits for a worker and for at least one block, with or without stems. The throttle is asked
    // last so that a refused call does not spend its period.
    if (!worker || pipeline.blocksWithStems + pipeline.blocksWithoutStems == 0 || !kitStatusLines.isDue(nowMs))
        return;

    diag::TraceArgs status;
    // Two values go out per lane, its hit count and whether it has an instrument. The second add
    // moves the lane on, so both belong to the same one.
    for (int lane = 0; const auto& hits : probes.kit.hitCounts) {
        status.add(hits.load());
        status.add(context.engine.laneInstrument(lane++) != nullptr);
    }
    for (const auto value : std::initializer_list<diag::TraceValue>{
             context.engine.kitSense().status(), pipeline.state.load(), pipeline.blocksWithStems.load(),
             pipeline.blocksWithoutStems.load(), pipeline.fallbacks.load(), pipeline.offlineTimeouts.load(),
             worker->state(), worker->loadRatio(), worker->peakLoadRatio(), worker->stats().dropoutTotal.load(),
             worker->stats().resyncs.load()})
        status.add(value);
    log::trace(KitStatus, status);

    const auto& events = context.engine.kitSense().counters();
    log::trace(KitEvents, {events.eventsPushed.load(), events.lateDrops.load(), events.lateClamps.load(),
                           events.staleDrops.load(), events.queueOverflows.load(), events.suppressedCandidates.load()});
    probes.kit.traceHitPlaces();
    // The callback may be unset, and calling an empty std::function would throw.
    if (traceLoadedSets)
        traceLoadedSets(LoadedSets);
}

} // namespace bt6
