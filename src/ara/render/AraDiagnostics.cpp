/*
 * Compares what the render path has counted with what was last logged, and writes a trace line
 * where the two differ. drain is the regular entry: it takes the document's notes, goes through
 * the renderer's counter groups and ends with the block journal, while traceOfflineWaits and
 * traceRegionStartup are called on their own and keep their own memory of what they reported. The
 * counters are not reset here; a change is found by comparing a stamp or a sum with the one kept
 * in a member. The document's notes and records, by contrast, are taken out or emptied as they are
 * logged.
 */
#include "ara/render/AraDiagnostics.h"

#include "ara/controller/AraDocumentController6.h"
#include "ara/read/HostReaders.h"
#include "ara/render/WarmUp.h"
#include "core/log/Log.h"

namespace bt6::ara {

namespace {

// Each code belongs to one trace call below, so the code alone tells which values follow it in a
// line.
enum TraceCode : std::uint16_t {
    journalTrace = 0x0424,
    renderStateTrace = 0x0426,
    loopTrace = 0x0429,
    offlineWaitsTrace = 0x042C,
    archiveNoteTrace = 0x042D,
    diagnosticRecordTrace = 0x0434,
    diagnosticEntryTrace = 0x0437,
    continuityTrace = 0x0438,
    renderClassTrace = 0x0439,
    alignmentTrace = 0x043A,
    warmUpTrace = 0x043C,
    startupTrace = 0x0502,
    startupReadsTrace = 0x0503,
};

// The shortest time between two lines of the continuity group, and likewise between two of the
// warm-up group.
constexpr double groupIntervalMs = 1000.0;
constexpr double judgedSeconds = 2.0;
// Shares of the samples compared in one stretch. A stretch that fits neither class leaves the
// verdict as it was.
constexpr double mostlyMismatched = 0.8, hardlyMatched = 0.1, mostlyMatched = 0.5;
// Stands between the region count and the region's start in a journal line, the same for every
// record.
constexpr std::int64_t journalMarker = -1;
constexpr double startupSeconds = 4.0;
constexpr double startupIntervalMs = 1000.0;
// Turns the audible offset into seconds while no sample rate is known, so that nothing is divided
// by zero.
constexpr double rateWithoutSession = 48000.0;
constexpr int noPlayingFlag = 255;

} // namespace

void AraDiagnostics::drain(const Sources& sources, double nowMs)
{
    // Returning here also leaves the document's notes untaken, so they wait for a drain that has a
    // renderer.
    if (sources.renderer == nullptr)
        return;
    traceDocumentNotes(sources);
    const auto& counted = sources.renderer->counters();
    const auto& reads = hostReadStats();
    const auto* warm = sources.warmUps;

    // The renderer raises the stamp once a pre-roll is complete, after a jump or while stopped.
    // Several pre-rolls between two drains therefore give one line, which shows the totals and
    // maxima up to now and not those of a single pre-roll.
    if (const auto stamp = counted.prerollStamp.load(std::memory_order_relaxed); stamp != renderStampSeen) {
        renderStampSeen = stamp;
        log::trace(renderStateTrace, {sources.instance,
                                      static_cast<std::int64_t>(stamp),
                                      counted.longestPrerollMs.load(),
                                      counted.blockLatency.load(),
                                      sources.regionPlanRanges,
                                      sources.trackOwner,
                                      static_cast<std::int64_t>(counted.blocksRead.load()),
                                      static_cast<std::int64_t>(counted.silentBlocks.load()),
                                      counted.largestPeak.load(),
                                      static_cast<std::int64_t>(reads.reads.load()),
                                      static_cast<std::int64_t>(reads.failures.load()),
                                      reads.longestMs.load(),
                                      sources.largestSample,
                                      warm ? warm->warmUpsDone.load() : 0u,
                                      warm ? warm->longestWarmUpMs.load() : 0.0f,
                                      sources.longestBlockMs,
                                      counted.savedInsideKnownHits.load(std::memory_order_relaxed),
                                      sources.stemState,
                                      sources.stemsSettled,
                                      sources.stemsMissing,
                                      sources.kitMapReady,
                                      static_cast<std::int64_t>(counted.knownHitJumps.load())});
    }

    // The renderer only adds to these counters, so one sum is enough to notice that any of them
    // moved.
    const std::uint64_t snaps = counted.jitterSnaps.load(std::memory_order_relaxed),
                        accepts = counted.offsetAccepts.load(std::memory_order_relaxed),
                        stoppedStarts = counted.stoppedStarts.load(std::memory_order_relaxed),
                        stoppedDone = counted.stoppedDone.load(std::memory_order_relaxed),
                        offlineStems = counted.offlineStemPrerolls.load(std::memory_order_relaxed);
    // The stopped pre-roll's chunks are reported, but alone they are no reason for a line.
    if (const auto sum = snaps + accepts + stoppedStarts + stoppedDone + offlineStems;
        sum != continuity.lastSum && nowMs - continuity.lastMs >= groupIntervalMs) {
        // A change within the interval is not lost. The sum kept here stays the old one until a
        // line is written, so the first drain after the interval reports everything since the last
        // line.
        continuity = {sum, nowMs};
        log::trace(continuityTrace,
                   {sources.instance, static_cast<std::int64_t>(snaps), static_cast<std::int64_t>(accepts),
                    static_cast<std::int64_t>(stoppedStarts), static_cast<std::int64_t>(stoppedDone),
                    static_cast<std::int64_t>(counted.stoppedChunks.load(std::memory_order_relaxed)),
                    static_cast<std::int64_t>(offlineStems)});
    }

    if (warm != nullptr) {
        const std::int64_t begun = warm->pacedBegun.load(std::memory_order_relaxed),
                           done = warm->pacedDone.load(std::memory_order_relaxed),
                           abandoned = warm->pacedAbandoned.load(std::memory_order_relaxed);
        const auto idle = static_cast<std::int64_t>(counted.idleTicks.load(std::memory_order_relaxed));
        const auto stoppedFromWarm = static_cast<std::int64_t>(counted.stoppedFromWarm.load(std::memory_order_relaxed));
        // The same rule as above with a time of its own, so a line of the continuity group does
        // not delay one of the warm-up group.
        if (const auto sum = static_cast<std::uint64_t>(begun + done + abandoned + idle + stoppedFromWarm);
            sum != warming.lastSum && nowMs - warming.lastMs >= groupIntervalMs) {
            warming = {sum, nowMs};
            log::trace(warmUpTrace, {sources.instance, begun, done, abandoned, idle, stoppedFromWarm,
                                     warm->lastPacedTarget.load(), warm->lastPacedMs.load()});
        }
    }

    traceAlignment(sources, nowMs);
    judgeRenderClass(sources);

    const std::uint64_t continues = counted.loopContinues.load(std::memory_order_relaxed),
                        jumps = counted.loopJumps.load(std::memory_order_relaxed),
                        bridges = warm ? static_cast<std::uint64_t>(warm->bridgesDone.load()) : 0;
    // No interval applies here: each drain that finds a new loop continue, jump or bridge writes a
    // line. The loop bounds are read now, so they can differ from those at the time of the jump,
    // whose positions the counters hold.
    if (const auto sum = continues + jumps + bridges; sum != loopSum) {
        loopSum = sum;
        const auto loop = sources.renderer->hostLoop();
        log::trace(loopTrace, {sources.instance, static_cast<std::int64_t>(continues), static_cast<std::int64_t>(jumps),
                               counted.loopJumpPosition.load(), counted.loopJumpExpected.load(), loop.start, loop.end,
                               static_cast<std::int64_t>(bridges), warm ? warm->longestBridgeMs.load() : 0.0f,
                               warm ? warm->bridgeReason.load() : 0, warm ? warm->bridgeExpected.load() : 0});
    }
    traceJournal(sources);
}

void AraDiagnostics::traceAlignment(const Sources& sources, double nowMs)
{
    if (sources.alignment == nullptr)
        return;
    // Nothing is remembered here; a line is written for each call that hands back a result.
    if (const auto applied = sources.alignment->alignEstimateOffset(nowMs, sources.sampleRate))
        log::trace(alignmentTrace, {sources.instance, applied->offset, applied->decided, applied->correlation});
}

// Judges the stretch of samples compared since the checkpoint once it is two seconds long, and
// logs only a change of verdict. At 48000 Hz a stretch needs 96000 samples; with 80000 of them
// mismatched (0.83) and 5000 matched (0.05) the class becomes Mismatching, while 48000 matched
// (0.5) make it Matching.
void AraDiagnostics::judgeRenderClass(const Sources& sources)
{
    const auto& alignment = sources.renderer->liveAlignment();
    const auto compared = alignment.compared(), matched = alignment.matched(), mismatched = alignment.mismatched();
    // A count below the checkpoint means that the comparison started over. Without this the
    // unsigned difference below would wrap to a huge span and be judged at once.
    if (compared < checkpoint.compared)
        checkpoint = {};
    // Written as a negation so that a NaN rate returns here too.
    if (!(sources.sampleRate > 0.0) ||
        static_cast<double>(compared - checkpoint.compared) < judgedSeconds * sources.sampleRate)
        return;
    const auto span = static_cast<double>(compared - checkpoint.compared);
    const double matching = static_cast<double>(matched - checkpoint.matched) / span;
    const double mismatching = static_cast<double>(mismatched - checkpoint.mismatched) / span;
    // The checkpoint moves on even when the verdict stays, so each stretch is judged by its own
    // samples and old ones do not weigh on it.
    checkpoint = {compared, matched, mismatched};
    auto now = judged;
    if (mismatching >= mostlyMismatched && matching <= hardlyMatched)
        now = RenderClass::Mismatching;
    else if (matching >= mostlyMatched)
        now = RenderClass::Matching;
    if (now == judged)
        return;
    judged = now;
    log::trace(renderClassTrace, {sources.instance, static_cast<std::int32_t>(now), static_cast<std::int64_t>(compared),
                                  static_cast<std::int64_t>(matched), static_cast<std::int64_t>(mismatched)});
}

// Logs the blocks noted since the last drain, oldest first. `journalRead` is a running number and
// not an index: it goes on counting from drain to drain, and the journal finds the record that
// belongs to it.
void AraDiagnostics::traceJournal(const Sources& sources)
{
    const auto& journal = sources.renderer->journal();
    // Taken once, so blocks that the audio thread notes during the loop are left for the next
    // drain and the loop has a fixed end.
    const auto written = journal.written();
    // Records overwritten before this drain are lost.
    if (written - journalRead > RenderJournal::capacity)
        journalRead = written - static_cast<std::uint32_t>(RenderJournal::capacity);
    for (; journalRead != written; ++journalRead) {
        const auto record = journal.record(journalRead);
        log::trace(journalTrace, {sources.instance, record.position, record.blockLength, record.offline,
                                  record.onMessageThread, static_cast<std::uint32_t>(record.threadTag),
                                  static_cast<std::uint8_t>(record.eventClass), record.playing, record.regionCount,
                                  journalMarker, record.regionStart, record.regionEnd, record.blocksSince});
    }
}

void AraDiagnostics::traceOfflineWaits(const Sources& sources)
{
    if (sources.renderer == nullptr)
        return;
    const auto& counted = sources.renderer->counters();
    // The count of waits alone decides; the timeouts and the longest wait only go along with it,
    // since the renderer counts a timeout only for a wait that it has counted too.
    if (const auto waits = counted.analysisWaits.load(); waits != offlineWaitsSeen) {
        offlineWaitsSeen = waits;
        log::trace(offlineWaitsTrace, {sources.instance, static_cast<std::int64_t>(waits),
                                       static_cast<std::int64_t>(counted.analysisWaitTimeouts.load()),
                                       counted.longestAnalysisWaitMs.load()});
    }
}

void AraDiagnostics::traceRegionStartup(const Sources& sources, double nowMs)
{
    if (sources.renderer == nullptr || sources.document == nullptr || !sources.document->transport().hostPlaying.load())
        return;
    const auto& stats = sources.renderer->playbackStatistics();
    const auto played = stats.samplesPlayed.load(std::memory_order_relaxed);
    // Three reasons to stay quiet: no sample was played since the last line, the first four
    // seconds are over (192000 samples at 48000 Hz), or the last line is not yet more than a
    // second old.
    if (played == startupSamplesReported ||
        static_cast<double>(played) >= startupSeconds * std::max(sources.sampleRate, 1.0) ||
        nowMs - startupReportMs <= startupIntervalMs)
        return;
    startupSamplesReported = played;
    startupReportMs = nowMs;

    const auto offset = stats.firstAudibleOffset.load(std::memory_order_relaxed);
    const double rate = sources.sampleRate > 0.0 ? sources.sampleRate : rateWithoutSession;
    auto& reads = hostReadStats();
    const auto timedReads = reads.reads.load(std::memory_order_relaxed);
    auto* document = sources.document;
    // A negative offset means that nothing audible has come yet, and its time is then given as -1
    // instead of a small negative fraction. An offset of 24000 at 48000 Hz is given as 0.5
    // seconds.
    log::trace(startupTrace, {sources.instance,
                              played,
                              offset,
                              offset < 0 ? -1.0 : static_cast<double>(offset) / rate,
                              stats.startPosition.load(std::memory_order_relaxed),
                              stats.firstAudiblePosition.load(std::memory_order_relaxed),
                              stats.unpreparedBlocks.load(std::memory_order_relaxed),
                              stats.closingBlocks.load(std::memory_order_relaxed),
                              stats.silentBlocks.load(std::memory_order_relaxed),
                              stats.offlineBlocks.load(std::memory_order_relaxed),
                              stats.stoppedBlocks.load(std::memory_order_relaxed),
                              stats.playingPeak.load(std::memory_order_relaxed),
                              stats.stoppedPeak.load(std::memory_order_relaxed),
                              sources.renderer->journal().written(),
                              document ? document->sourceReopenCount() : -1,
                              document ? document->editCount() : -1,
                              document ? static_cast<double>(document->longestLockHoldMs()) : -1.0,
                              document ? document->transport().hostPosition.load() : -1,
                              document ? static_cast<int>(document->transport().hostPlaying.load()) : noPlayingFlag,
                              timedReads,
                              reads.longestMs.load(std::memory_order_relaxed)});
    if (timedReads == 0)
        return;
    diag::TraceArgs last{sources.instance};
    const auto startMs = stats.startMs.load(std::memory_order_relaxed);
    constexpr auto kept = static_cast<std::uint32_t>(HostReadStats::ringSize);
    // The ring keeps only the newest reads, so the loop starts at the oldest one still held: with
    // three reads more than the ring has places it starts at read 3. Each read adds three values
    // to the line, and its start is relative to the start of playback, so a read made before that
    // is negative.
    for (std::uint32_t read = timedReads > kept ? timedReads - kept : 0; read < timedReads; ++read) {
        const auto record = reads.recorded(read);
        last.add(record.startMs - startMs);
        last.add(static_cast<double>(record.durationMs));
        last.add(record.startSample);
    }
    log::trace(startupReadsTrace, last);
}

// Moves what the document has noted into the log: one note about kept tracks if there is one, then
// the records that are filled, then the queued entries. Since each is taken or emptied on the way,
// a second call without new notes writes nothing.
void AraDiagnostics::traceDocumentNotes(const Sources& sources)
{
    auto* document = sources.document;
    if (document == nullptr)
        return;
    if (auto note = document->takeKeptTrackNote())
        log::trace(archiveNoteTrace, {sources.instance, static_cast<std::int64_t>(note->carried),
                                      static_cast<std::int64_t>(note->unclaimed)});
    for (auto& record : document->diagnosticRecords()) {
        // A record counts as filled only while its third value is positive.
        if (record.values[2] <= 0)
            continue;
        diag::TraceArgs args{sources.instance};
        for (const auto value : record.values)
            args.add(static_cast<std::int64_t>(value));
        args.add(record.wide);
        // Emptied in place through the reference, after its values were copied into `args`, so
        // that the next drain does not log it again.
        record = {};
        log::trace(diagnosticRecordTrace, args);
    }
    for (const auto& entry : document->takeDiagnosticEntries()) {
        diag::TraceArgs args{sources.instance};
        for (const auto value : entry)
            args.add(static_cast<std::int64_t>(value));
        log::trace(diagnosticEntryTrace, args);
    }
}

} // namespace bt6::ara
