#include "engine/bank/HitReporter.h"

#include "dsp/math/UnitRange.h"
#include "engine/voices/SampleGain.h"
#include "sources/instrument/Instrument.h"

namespace bt6::engine {
namespace {

constexpr double hatReportSeconds = 0.065;
constexpr double tomReportSeconds = 0.094;

std::uint8_t reportedZone(int zone) noexcept
{
    return zone >= 0 ? static_cast<std::uint8_t>(zone) : HitReport::noZone;
}

} // namespace

void HitReporter::streamArticulationAudio() noexcept
{
    for (const int lane : {core::lanes::Hat, core::lanes::Toms})
        if (const auto* analysis = allLanes[lane].analysis(); analysis != nullptr && tapOf(lane)->attached)
            tapOf(lane)->writeAudio(analysis->signal);
}

void HitReporter::collectHitReports(int lane, int segmentOffset, HitReports& out) noexcept
{
    pending[lane].eraseIf([&](PendingReport& waiting) {
        if (!measure(waiting))
            return false;
        if (waiting.noteSent)
            showOnOverlay(waiting.report);
        else
            emit(waiting.report, segmentOffset, out);
        return true;
    });

    for (const auto& hit : allLanes[lane].hits.all()) {
        PendingReport next{.report = reportOf(lane, hit),
                           .position = measurePosition(hit, allLanes[lane].history().grid()),
                           .remember = hit.origin != HitOrigin::Midi,
                           .playedValue = hit.hatValue};
        const bool wantsValue = hasArticulations(lane) && hit.givenZone < 0 && hit.zoneValue < 0.0f;
        if (!wantsValue || measure(next)) {
            emit(next.report, segmentOffset, out);
            continue;
        }
        if (!noteAwaitsValue(lane)) {
            HitReport note = next.report;
            note.offset += segmentOffset;
            out.push(note);
            next.noteSent = true;
        }
        if (pending[lane].push(next))
            pending[lane].back().report.offset = pending[lane].back().report.onsetDelay = 0;
        else if (next.noteSent)
            showOnOverlay(next.report);
        else
            emit(next.report, segmentOffset, out);
    }
}

HitReport HitReporter::reportOf(int lane, const HitRecord& hit) const noexcept
{
    const TriggerChain& chain = allLanes[lane].chain;
    return {.lane = static_cast<std::uint8_t>(lane),
            .givenZone = reportedZone(hit.givenZone),
            .zone = reportedZone(hit.zone),
            .offset = hit.blockOffset,
            .velocity = std::clamp(trackedLevel(chain.settings().tracking, hit.velocity), 0.0f, 1.0f),
            .zoneValue = hit.zoneValue,
            .mapHint = hit.mapHint,
            .onsetDelay = std::max(0, chain.attackStart(hit.pick.sampleId) - hit.startTrim)};
}

/// False while the audio for it is still to come.
bool HitReporter::measure(PendingReport& waiting) noexcept
{
    const int lane = waiting.report.lane;
    const auto needed = std::max(classifier.windowFor(lane),
                                 classifier.samplesIn(lane == core::lanes::Hat ? hatReportSeconds : tomReportSeconds));
    if (allLanes[lane].history().samplesFrom(waiting.position) < needed)
        return false;
    waiting.report.zoneValue = classifier.measureHitFeature(lane, waiting.position, waiting.remember);
    // A tom that played before its pitch was heard played the zone for unmeasured toms; its note, which waited for
    // the pitch, names the tom that the pitch places.
    const auto& routing = allLanes[lane].chain.routing();
    if (waiting.report.zoneValue >= 0.0f && waiting.report.givenZone == HitReport::noZone && routing.enabled &&
        lane == core::lanes::Toms && waiting.report.zone == reportedZone(dsp::unmeasuredZone))
        waiting.report.zone = reportedZone(routing.zoneFor(waiting.report.zoneValue));
    // A stroke whose own openness cannot be rated, as one on the ring of an open one, played the openness in force:
    // its note and controller say so, as they do on the next play, from the kit map that keeps that openness.
    if (!(waiting.report.zoneValue >= 0.0f) && waiting.playedValue >= 0.0f) {
        waiting.report.zoneValue = waiting.playedValue;
        waiting.report.zone =
            reportedZone(routing.enabled ? routing.zoneFor(waiting.playedValue) : StackRouting::noZone);
    }
    return true;
}

/// A tom's pitch chooses its note only while the lane sorts its hits into zones; a hi-hat's openness also leaves as
/// a controller before its note, whichever note that is.
bool HitReporter::noteAwaitsValue(int lane) const noexcept
{
    return lane != core::lanes::Toms || allLanes[lane].chain.routing().enabled;
}

void HitReporter::emit(HitReport report, int segmentOffset, HitReports& out) noexcept
{
    showOnOverlay(report);
    report.offset += segmentOffset;
    out.push(report);
}

void HitReporter::showOnOverlay(const HitReport& report) noexcept
{
    if (auto* tap = tapOf(report.lane); tap != nullptr && tap->attached) {
        // The tap's audio ends with this segment, and the hit was heard a look-ahead before it played.
        Lane& lane = allLanes[report.lane];
        const auto framesAgo = lane.segment().frames - report.offset + lane.chain.scheduler.lookahead;
        tap->hits.push(ClassVizTap::Hit{.position = tap->position - framesAgo / lane.history().grid().decimation,
                                        .value = report.zoneValue,
                                        .mapHint = report.mapHint,
                                        .strength = report.velocity});
    }
}

} // namespace bt6::engine
