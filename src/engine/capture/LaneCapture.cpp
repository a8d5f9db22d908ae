#include "engine/capture/LaneCapture.h"

#include "core/Lane.h"
#include "dsp/detect/OnsetSearch.h"
#include "dsp/strip/BlockLevel.h"
#include "engine/scan/WrapEdge.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bt6::engine {
namespace {

constexpr int framesForSeekLevel = 4;
constexpr int contextTargetsPerSegment = 8;
/// A stroke that began before its run and that the run still hears this share of its peak of is held by the run.
constexpr float heardShareOfPeak = 0.5f;
/// Below this share of the detection floor, a seek counts as one into silence.
constexpr float silentShareOfFloor = 0.01f;
/// For this long the tracker judges a hit by those before it, which it has not heard after a seek.
constexpr double warmUpSeconds = 0.8;
constexpr int rangeReportsPerSecond = 100;

float levelAtStart(ConstStereoSpan input) noexcept
{
    const auto first = input.slice(0, std::min(input.frames(), framesForSeekLevel));
    return dsp::stereoPeak(first.left, first.right);
}

} // namespace

void LaneCapture::prepare(const CaptureConfig& newConfig)
{
    reset();
    config = newConfig;
    windows.prepare(config);
    contexts.prepare(config);
    paused = false;
}

void LaneCapture::reset() noexcept
{
    summary.finishColumn();
    pause();
    pendingSeek.reset();
    pendingWrap.reset();
    wrapIntoSound.reset();
    suppressUntil = -1;
    claimFrom.reset();
}

void LaneCapture::stopListening() noexcept
{
    paused = true;
    closeSpan();
    endRun();
    windows.clear();
    contexts.clear();
    onsets.reset();
}

void LaneCapture::seek(std::optional<std::int64_t> position, ConstStereoSpan firstFrames) noexcept
{
    pendingSeek = Seek{position, firstFrames.empty() ? std::nullopt : std::optional(levelAtStart(firstFrames))};
    pendingWrap.reset();
    wrapIntoSound.reset();
    suppressUntil = -1;
    claimFrom.reset();
}

/// After a seek into the middle of a sound, its edge looks like a hit and the hits that follow are misjudged.
void LaneCapture::rearm(const LaneSegment& segment) noexcept
{
    const Seek seek = *std::exchange(pendingSeek, std::nullopt);
    const auto from = seek.position.value_or(segment.range.start);
    const bool fromTheTop = seek.position && from <= 0;
    const bool intoSilence =
        seek.level.value_or(levelAtStart(segment.input)) <= std::max(segment.analysis.floor, 0.0f) * silentShareOfFloor;
    const bool longAgo = segment.range.start >= from + windowFrames();
    const auto warmUp = std::max(windowFrames(), static_cast<std::int64_t>(warmUpSeconds * config.sampleRate));
    suppressUntil = fromTheTop || intoSilence || longAgo ? -1 : from + warmUp;
    wrapIntoSound.reset();
    claimFrom.reset();
    rearmedRun = segment.run;
}

/// At a loop's wrap the lanes go on judging from what they heard before it, so nothing is warmed up again; but a wrap
/// into the middle of a sound brings that sound in at once after the loop's quiet end. The hit of a stroke struck
/// before the wrap lies up to a window after it: until the run has taken a stroke there as its own, it claims that
/// stretch only by hearing past it, since playback may stop before it has judged the edge at the wrap, or on a block
/// that a host filled with silence past its loop's end.
void LaneCapture::rearmAtWrap(const LaneSegment& segment) noexcept
{
    const auto from = *std::exchange(pendingWrap, std::nullopt);
    const float level = levelAtStart(segment.input);
    const bool intoSilence = level <= std::max(segment.analysis.floor, 0.0f) * silentShareOfFloor;
    wrapIntoSound = intoSilence ? std::nullopt : std::optional(from);
    suppressUntil = -1;
    claimFrom = Claim{from, from + segment.analysis.grid.windowFrames()};
    rearmedRun = segment.run;
}

// A stroke that the run holds on the wrap's edge, heard from its first touch or at its full strength from the wrap on,
// is this run's own, and so is the stretch before its hit.
void LaneCapture::claimFromWrap(const LaneSegment& segment, const OnsetRecord& onset, std::int64_t position) noexcept
{
    const auto onsetAt = segment.analysis.grid.positionInWindow(position, onset.onsetIndex);
    if (!claimFrom || segment.run != rearmedRun || onsetAt < claimFrom->wrap - segment.analysis.grid.windowFrames() ||
        onsetAt >= claimFrom->until)
        return;
    claimFrom.reset();
}

// A snare's wires make its ring go on as unevenly as a stroke's first touch climbs, so on the snare's lane a sound
// that a wrap brings in may be a ring as well as a stroke: the map leaves it to a play that hears the take from before
// the wrap, which hears the stroke where it was struck, while the lane plays what it hears.
bool LaneCapture::mayRingOnAtWrap(const LaneSegment& segment, const OnsetRecord& onset,
                                  std::int64_t position) const noexcept
{
    if (!wrapIntoSound || segment.run != rearmedRun)
        return false;
    const auto& grid = segment.analysis.grid;
    const auto trail = segment.analysis.trail;
    return ringsOnAtWrap(onset, grid, position, *wrapIntoSound, config.sampleRate, trail) ||
           (lane == core::Lane::Snare &&
            comesInAtWrap(onset, grid, position, *wrapIntoSound, config.sampleRate, trail));
}

// The stroke whose ring a wrap landed in began before the loop's start, where this run never heard it, and its hit lies
// where the run heard only the ring; a stroke that a seek's first seconds take for bleed is heard, but judged on what
// the lane played before the jump. A run that claimed such a stretch would leave the stroke out of the map, and a
// straight play after would take the map's word for it.
void LaneCapture::disownUntil(std::int64_t position, std::uint32_t inRun) noexcept
{
    suppressUntil = std::max(suppressUntil, position);
    if (openSpanRun != inRun)
        return;
    if (openSpan.end <= position)
        openSpan = {};
    else
        openSpan.start = std::max(openSpan.start, position);
}

void LaneCapture::writeTrack(const LaneSegment& segment) noexcept
{
    paused = false;
    if (pendingSeek)
        rearm(segment);
    else if (pendingWrap == segment.range.start)
        rearmAtWrap(segment);
    else if (segment.run != rearmedRun) {
        // A later run, as a loop's next pass, was warmed up by the runs before it.
        suppressUntil = -1;
        wrapIntoSound.reset();
        claimFrom.reset();
    }
    endRun();

    contexts.feed(segment.input, segment.range.start, segment.inputSilent);
    if (segment.targets != nullptr) {
        const auto due = segment.targets->between(segment.range.start, segment.range.end);
        for (const auto& target : due.first(std::min<std::size_t>(due.size(), contextTargetsPerSegment)))
            contexts.schedule(target, rings);
    }

    feedSignal(segment, false);
    writeColumns(segment);
    for (const auto& onset : segment.analysis.onsets) {
        const auto position = onset.position + segment.laneToHost;
        if (position >= 0 && onset.confidence)
            writeOnsetMark(onset, position);
        // The ring that the lane came in on is no stroke, and the stroke it rings from lies before the run, which
        // heard only that ring of it: a play that reaches it from before hears where it was struck.
        const auto& onRing = segment.analysis.openedOnRing;
        if (position >= 0 && std::ranges::find(onRing, onset.position) != onRing.end()) {
            disownUntil(position + windowFrames(), segment.run);
            continue;
        }
        if (position >= 0 && (onset.accepted || onset.queued) && !beganBeforeRun(segment, onset, position))
            writeTrackHit(segment, onset, position);
        // What the lanes knew before a jump turned this one away, or a lane that had heard only bleed; a play that
        // reaches it otherwise may hear a stroke, and the map keeps what such a play heard.
        if (position >= 0 && (onset.bleedAfterJump || onset.bleedOpening))
            disownUntil(position + windowFrames(), segment.run);
    }
    for (const auto position : segment.analysis.takenBack)
        rings.pushJob({.position = position + segment.laneToHost, .lane = lane, .takenBack = true});
    extendSpan({std::max(segment.range.start, suppressUntil), segment.range.end}, segment.run);

    if (segment.targets != nullptr && !segment.targets->rangeMode)
        windows.captureTargets(*segment.targets);
    onsets.publish(windows, config.columnFrames(), lane, rings);
    windows.publishSnippets();
    contexts.publish(lane, rings);
}

// The lanes play on across a loop's end, so a stroke whose attack the pass before cut off is judged on what the next
// pass brings. Its onset then lies before the run of blocks that heard it, on the host's timeline: no straight play
// hears that stroke so. The lane plays it all the same; the map leaves it out. A stroke that the run hears at its full
// strength all the same is the stroke that a loop starting a little after its first touch holds, as a loop on a grid
// that the drummer leads does.
bool LaneCapture::beganBeforeRun(const LaneSegment& segment, const OnsetRecord& onset, std::int64_t position) noexcept
{
    if (!hasOnset(onset) || segment.runStart > segment.range.start)
        return false;
    const auto& grid = segment.analysis.grid;
    if (grid.positionInWindow(position, onset.onsetIndex) >= segment.runStart)
        return false;
    float peak = 0.0f, heardPeak = 0.0f;
    for (auto index = static_cast<std::size_t>(onset.onsetIndex); index < onset.window.size(); ++index) {
        const float level = std::abs(onset.window[index]);
        peak = std::max(peak, level);
        if (grid.positionInWindow(position, static_cast<std::int64_t>(index)) >= segment.runStart)
            heardPeak = std::max(heardPeak, level);
    }
    return !(heardPeak > heardShareOfPeak * peak);
}

void LaneCapture::writeRange(const LaneSegment& segment) noexcept
{
    paused = false;
    if (segment.range.start != run.range.end) {
        endRun();
        run.range.start = segment.range.start;
        run.id = ++lastRangeId;
    }
    run.range.end = segment.range.end;
    contexts.clear();
    onsets.reset();
    feedSignal(segment, true);

    bool allReported = true;
    for (const auto& onset : segment.analysis.onsets) {
        const auto position = onset.position + segment.laneToHost;
        if (position < 0 || !onset.accepted)
            continue;
        auto job = captureHit(segment.analysis, onset, position);
        job.rangeMode = true;
        job.rangeId = run.id;
        job.rangeStart = run.range.start;
        allReported &= rings.pushJob(job);
    }

    // A stretch whose hits did not all get through must not pass for one that had none.
    run.unreported = {run.unreported.empty() ? segment.range.start : run.unreported.start, segment.range.end};
    if (!allReported)
        run = {};
    else if (run.unreported.length() >= std::max(config.columnFrames(), config.sampleRate / rangeReportsPerSecond))
        reportRun();

    if (segment.targets != nullptr && segment.targets->rangeMode)
        windows.captureTargets(*segment.targets);
    windows.publishSnippets();
}

void LaneCapture::feedSignal(const LaneSegment& segment, bool rangeMode) noexcept
{
    const auto& analysis = segment.analysis;
    windows.feed(analysis.signal, analysis.grid.fromAnalysis(analysis.firstIndex) + segment.laneToHost, rangeMode,
                 analysis.signalSilent);
}

void LaneCapture::writeColumns(const LaneSegment& segment) noexcept
{
    const auto& analysis = segment.analysis;
    for (const auto& hop : analysis.hops) {
        const auto start = analysis.hopOrigin + hop.position + segment.laneToHost - config.columnFrames();
        if (start < 0)
            continue;
        FeatureEvent mark{start / config.columnFrames(), frameOf(hop), map::quantizeBands(hop.slicePeaks), lane};
        if (analysis.windowed)
            mark.frame.marks = map::FeatureColumn::Masked;
        rings.pushMark(mark);

        if (start % config.columnFrames() == 0 && !analysis.windowed)
            onsets.feed(mark.column, hop.strength);
        else
            onsets.reset();
    }
}

void LaneCapture::writeOnsetMark(const OnsetRecord& onset, std::int64_t position) noexcept
{
    const auto index = position / config.decimation;
    rings.pushMark({.column = index / dsp::hopLength,
                    .frame = {.candidateValue = onset.level,
                              .candidateDetail = *onset.confidence,
                              .candidateOffset = static_cast<std::uint8_t>(index % dsp::hopLength)},
                    .lane = lane,
                    .onsetMark = true});
}

void LaneCapture::writeTrackHit(const LaneSegment& segment, const OnsetRecord& onset, std::int64_t position) noexcept
{
    auto job = captureHit(segment.analysis, onset, position);
    job.run = segment.run;
    job.suppressed = position < suppressUntil;
    if (job.suppressed)
        suppressUntil = std::max(suppressUntil, position + windowFrames());
    else if (mayRingOnAtWrap(segment, onset, position)) {
        job.suppressed = true;
        // The hit of a stroke struck before the wrap lies less than a window after it.
        disownUntil(std::max(position, *wrapIntoSound + segment.analysis.grid.windowFrames()), segment.run);
    } else if (claimFrom && onset.accepted && hasOnset(onset))
        claimFromWrap(segment, onset, position);
    if (!onset.queued && hasOnset(onset))
        contexts.schedule({position, segment.analysis.grid.positionInWindow(position, onset.onsetIndex)}, rings);
    rings.pushJob(job);
}

CaptureJob LaneCapture::captureHit(const LaneAnalysis& analysis, const OnsetRecord& onset,
                                   std::int64_t position) noexcept
{
    CaptureJob job{.position = position,
                   .level = onset.level,
                   .velocity = std::min(onset.level, 1.0f),
                   .onsetIndex = onset.onsetIndex,
                   .lane = lane,
                   .secondary = onset.queued,
                   .flagged = onset.forcedAtStreamStart,
                   .clearOfRing = onset.clearOfRing};
    if (onset.window.size() != dsp::captureLength)
        return job;

    if (!onset.queued)
        windows.captureSnippet(position, onset.window);
    job.onsetRms = dsp::levelNearOnset(onset.window, config.analysisRate(), 0.0f, true, onset.onsetIndex);
    const bool incomplete = analysis.grid.toAnalysis(onset.position) + 1 - dsp::captureLength < analysis.heardSince;
    job.windowQueued = windows.captureWindow(position, onset.window, incomplete);
    return job;
}

void LaneCapture::extendSpan(core::Range heard, std::uint32_t inRun) noexcept
{
    if (heard.empty())
        return;
    if (openSpan.empty() || heard.start != openSpan.end || inRun != openSpanRun) {
        closeSpan();
        openSpan.start = heard.start;
        openSpanRun = inRun;
    }
    openSpan.end = heard.end;
    if (openSpan.length() >= config.sampleRate)
        closeSpan();
}

void LaneCapture::closeSpan() noexcept
{
    // A run that stops within a window of its wrap has not heard where the hit of a stroke struck before it lies.
    if (claimFrom && openSpanRun == rearmedRun && openSpan.end < claimFrom->until)
        openSpan = {};
    if (const auto span = std::exchange(openSpan, {}); !span.empty())
        rings.spans.push(HeardSpan{span.start, span.end, lane, openSpanRun});
}

void LaneCapture::reportRun() noexcept
{
    if (const auto stretch = std::exchange(run.unreported, {}); !stretch.empty())
        rings.pushJob({.position = stretch.start,
                       .lane = lane,
                       .rangeMode = true,
                       .rangeId = run.id,
                       .end = stretch.end,
                       .rangeStart = run.range.start});
}

void LaneCapture::endRun() noexcept
{
    reportRun();
    run = {};
}

} // namespace bt6::engine
