#include "ara/render/AraDiagnostics.h"

#include "ara/controller/AraDocumentController6.h"
#include "ara/read/HostReaders.h"
#include "core/log/Log.h"

namespace bt6::ara {

namespace {

enum TraceCode : std::uint16_t {
    renderStateTrace = 0x0426,
    loopTrace = 0x0429,
    offlineWaitsTrace = 0x042C,
    archiveNoteTrace = 0x042D,
    diagnosticRecordTrace = 0x0434,
    continuityTrace = 0x0438,
};

constexpr double groupIntervalMs = 1000.0;

} // namespace

void AraDiagnostics::drain(const Sources& sources, double nowMs)
{
    if (sources.renderer == nullptr)
        return;
    traceDocumentNotes(sources);
    const auto& counted = sources.renderer->counters();
    const auto& reads = hostReadStats();

    if (const auto stamp = counted.prerollStamp.load(std::memory_order_relaxed); stamp != renderStampSeen) {
        renderStampSeen = stamp;
        log::trace(renderStateTrace, {sources.instance,
                                      static_cast<std::int64_t>(stamp),
                                      counted.longestPrerollMs.load(),
                                      counted.blockLatency.load(),
                                      -1,
                                      sources.trackOwner,
                                      static_cast<std::int64_t>(counted.blocksRead.load()),
                                      static_cast<std::int64_t>(counted.silentBlocks.load()),
                                      counted.largestPeak.load(),
                                      static_cast<std::int64_t>(reads.reads.load()),
                                      static_cast<std::int64_t>(reads.failures.load()),
                                      reads.longestMs.load(),
                                      0.0,
                                      0,
                                      0.0,
                                      0.0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0});
    }

    const std::uint64_t snaps = counted.jitterSnaps.load(std::memory_order_relaxed),
                        accepts = counted.offsetAccepts.load(std::memory_order_relaxed);
    if (const auto sum = snaps + accepts; sum != continuity.lastSum && nowMs - continuity.lastMs >= groupIntervalMs) {
        continuity = {sum, nowMs};
        log::trace(continuityTrace, {sources.instance, static_cast<std::int64_t>(snaps),
                                     static_cast<std::int64_t>(accepts), 0, 0, 0, 0});
    }

    const std::uint64_t continues = counted.loopContinues.load(std::memory_order_relaxed),
                        jumps = counted.loopJumps.load(std::memory_order_relaxed);
    if (const auto sum = continues + jumps; sum != loopSum) {
        loopSum = sum;
        const auto loop = sources.renderer->hostLoop();
        log::trace(loopTrace, {sources.instance, static_cast<std::int64_t>(continues), static_cast<std::int64_t>(jumps),
                               counted.loopJumpPosition.load(), counted.loopJumpExpected.load(), loop.start, loop.end,
                               0, 0.0, 0, 0});
    }
}

void AraDiagnostics::traceOfflineWaits(const Sources& sources)
{
    if (sources.renderer == nullptr)
        return;
    const auto& counted = sources.renderer->counters();
    if (const auto waits = counted.analysisWaits.load(); waits != offlineWaitsSeen) {
        offlineWaitsSeen = waits;
        log::trace(offlineWaitsTrace, {sources.instance, static_cast<std::int64_t>(waits),
                                       static_cast<std::int64_t>(counted.analysisWaitTimeouts.load()),
                                       counted.longestAnalysisWaitMs.load()});
    }
}

void AraDiagnostics::traceDocumentNotes(const Sources& sources)
{
    auto* document = sources.document;
    if (document == nullptr)
        return;
    if (auto note = document->takeKeptTrackNote())
        log::trace(archiveNoteTrace, {sources.instance, static_cast<std::int64_t>(note->carried),
                                      static_cast<std::int64_t>(note->unclaimed)});
    for (auto& record : document->diagnosticRecords()) {
        if (record.values[2] <= 0)
            continue;
        diag::TraceArgs args{sources.instance};
        for (const auto value : record.values)
            args.add(static_cast<std::int64_t>(value));
        args.add(record.wide);
        record = {};
        log::trace(diagnosticRecordTrace, args);
    }
}

} // namespace bt6::ara
