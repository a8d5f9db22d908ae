#include "engine/scan/TriggerScan.h"

#include "dsp/detect/LaneLevel.h"
#include "dsp/detect/OnsetSearch.h"
#include "dsp/math/Levels.h"
#include "dsp/strip/BlockLevel.h"
#include "engine/scan/WrapEdge.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bt6::engine {
namespace {

/// The least quality of a match from which the envelope trigger's timing is corrected.
constexpr float reliableQuality = 0.5f;
/// An onset this close to the first sample the lane heard is the edge of a sound that was already there, where the
/// opening span, as long as a slow drum's half cycle, is already at this share of the window's peak from the onset on:
/// the lane came in on a ring.
constexpr double hearingEdgeSeconds = 0.00075;
/// A wrap lands in silence where its first frames lie under this share of the detection floor, as a seek does.
constexpr int framesForWrapLevel = 4;
constexpr float silentShareOfFloor = 0.01f;
constexpr double openingSeconds = 0.01;
constexpr float ringShareOfPeak = 0.5f;
/// A stroke whose first touch the lane hears a little after it began to hear rises out of a quiet start to nearly the
/// opening's peak within a millisecond. A ring heard from a zero crossing is as quiet only for a sliver of its cycle: a
/// ring fast enough to rise as steeply stays that quiet for about 0.1 ms, a slower one rises too slowly.
constexpr double quietBeforeSeconds = 0.00025;
constexpr float quietShareOfOpening = 0.05f;
constexpr double attackSeconds = 0.001;
constexpr float attackShareOfOpening = 0.9f;
/// The envelope trigger hears its input this many frames late.
constexpr int triggerLag = 1;

/// Where the spectral tracker placed the stroke in its window, -1 for none. A window confirmed for a drum model holds
/// an onset of its own plain search instead.
int trackedOnset(const OnsetRecord& onset, HitOrigin origin) noexcept
{
    return origin == HitOrigin::Live && hasOnset(onset) ? onset.onsetIndex : -1;
}

} // namespace

void TriggerScan::prepare(const DetectorConfig& config, int lane)
{
    analysisRate = config.analysisRate();
    levelKeptFrames = static_cast<std::int64_t>(dsp::LaneLevel::keptSpanSeconds * config.sampleRate);
    frontEnd.prepare(config, lane);
    history.prepare(config, frontEnd.analysisTrail());
    timing = EventTiming(config.sampleRate);
    savedTiming.reset();
    reset();
}

void TriggerScan::applySettings(const DetectParams& params) noexcept
{
    if (params.alignMode != chain.settings().alignMode)
        resetEventTiming();
    frontEnd.applySettings(params);
}

void TriggerScan::reset() noexcept
{
    frontEnd.reset();
    forgetPlace();
    timedHits.clear();
    heardOutAt.reset();
}

void TriggerScan::jump() noexcept
{
    frontEnd.jump();
    forgetPlace();
}

void TriggerScan::forgetPlace() noexcept
{
    windowJudge.reset();
    midiHits.clear();
    foundAgain.reset();
    lastLiveHit.reset();
    heardFromTrack.reset();
    wrapIntoSound.reset();
}

void TriggerScan::forgetInstrument() noexcept
{
    midiHits.clear();
    timedHits.clear();
    resetEventTiming();
}

void TriggerScan::resetEventTiming() noexcept
{
    timing.reset();
    savedTiming.reset();
}

void TriggerScan::saveState() noexcept
{
    if (!savedTiming)
        savedTiming = timing;
    timing.reset();
}

void TriggerScan::restoreState() noexcept
{
    timing = savedTiming.value_or(timing);
    savedTiming.reset();
}

const ScanResult& TriggerScan::scanTriggers(ConstStereoSpan input, const Context& segment) noexcept
{
    const std::int64_t heardUntil = context.block.trackPos + context.block.frames;
    context = segment;
    result.hits.clear();
    result.candidates.clear();
    result.withdrawn.clear();
    result.takenBack.clear();
    result.openedOnRing.clear();
    result.levels.clear();
    result.lateModelHits = 0;
    result.envelopeOnsets = {};
    chain.scheduler.beginBlock(context.block.start);
    if (!heardFromTrack)
        heardFromTrack = context.block.trackPos;
    // Back where the lane began to hear, after a pass longer than a stroke holds the lane's level up, it hears as it
    // did then, whatever it learned of the passages after: the return to the start of a take played through plays and
    // maps what the first play did. A shorter loop's level is its own strokes', which keep its rings under the floor.
    else if (context.wrapped && context.block.trackPos == *heardFromTrack &&
             heardUntil - *heardFromTrack > levelKeptFrames)
        frontEnd.hearAnew();

    const auto found = listen(input);
    if (context.wrapped) {
        const auto first = input.slice(0, std::min(input.frames(), framesForWrapLevel));
        const bool inSound =
            dsp::stereoPeak(first.left, first.right) > std::max(result.analysis.floor, 0.0f) * silentShareOfFloor;
        wrapIntoSound = inSound ? std::optional(context.block.start) : std::nullopt;
    }
    const bool playsAudio = !chain.settings().midiTrigger;
    for (const auto& onset : result.analysis.onsets) {
        if (playsAudio && onset.accepted && result.analysis.windowed)
            scanWindowedOnset(onset);
        else if (playsAudio && onset.accepted && !frontEnd.usesEnvelopeTrigger())
            scanLiveOnset(onset);
    }
    collectDueHits();
    if (playsAudio && frontEnd.usesEnvelopeTrigger())
        scanEnvelopeTrigger(found);
    timedHits.releaseInto(context.block, result.hits);

    if (playsAudio)
        midiHits.clear();
    else
        midiHits.scan(chain, context.block, context.hatValue, result.hits);
    return result;
}

void TriggerScan::judgeHeard() noexcept
{
    if (context.source != HitSource::KitModel || frontEnd.usesEnvelopeTrigger() || chain.settings().midiTrigger)
        return;
    const auto decisions = windowJudge.judge(history, context.block, HitSource::KitModel, chain.settings(),
                                             frontEnd.trackerSettings(), WindowJudge::Arrival::HeardOut);
    countRejected(decisions, false);
    for (const auto& onset : decisions)
        if (onset.accepted)
            scanWindowedOnset(onset);
    heardOutAt = context.block.end();
}

FrontEnd::Result TriggerScan::listen(ConstStereoSpan input) noexcept
{
    const auto& block = context.block;
    const auto found =
        frontEnd.run(input, block.start, context.alignToTrack ? block.trackPos : -1, context.inputSilent);
    result.analysis = found.analysis;
    result.historyContinues = history.append(found.analysis);
    if (!result.historyContinues) {
        foundAgain.reset();
        lastLiveHit.reset();
    }

    const auto source = frontEnd.usesEnvelopeTrigger() ? HitSource::Tracker : context.source;
    const auto decisions = windowJudge.judge(history, block, source, chain.settings(), frontEnd.trackerSettings());
    result.analysis.windowed = source != HitSource::Tracker;
    countRejected(found.analysis.onsets, result.analysis.windowed);
    countRejected(decisions, false);
    if (result.analysis.windowed)
        result.analysis.onsets = decisions;
    return found;
}

void TriggerScan::countRejected(std::span<const OnsetRecord> onsets, bool leftToModel) noexcept
{
    for (const auto& onset : onsets)
        if (leftToModel || !onset.accepted)
            ++rejectCounts[static_cast<std::size_t>(leftToModel ? dsp::CandidateClass::IgnoredWhileWindowed
                                                                : onset.reason)];
}

HitRecord TriggerScan::beginHit(HitOrigin origin, std::int64_t position) noexcept
{
    return {.hitPos = position,
            .mapPos = context.block.toTrack(position),
            .origin = origin,
            .chainTag = static_cast<std::uint64_t>(chain.identity().generation),
            .hatValue = chain.routesZones() ? context.hatValue : -1.0f};
}

/// The hit's own articulation cannot be measured yet, so it goes by an edit's zone or by the hits before it.
bool TriggerScan::chooseSample(HitRecord& hit, const MapEdits& edits) noexcept
{
    if (chain.isZone(edits.zone)) {
        hit.givenZone = static_cast<std::int8_t>(edits.zone);
        hit.articulation = static_cast<std::int16_t>(chain.columnForZone(edits.zone));
    } else if (chain.routesZones() && chain.routing().zoneFor(context.hatValue) != StackRouting::noZone) {
        hit.articulation = static_cast<std::int16_t>(chain.columnForValue(context.hatValue));
    }
    hit.pick = chain.pickSample(hit.level, hit.articulation > 0 ? hit.articulation : chain.defaultArticulation());
    if (chain.hasSample(edits.sampleId))
        hit.pick.sampleId = edits.sampleId;
    hit.zoneGiven = hit.givenZone >= 0 || chain.hasSample(edits.sampleId);
    hit.mapHint = edits.hint.value_or(0);
    return chain.hasSample(hit.pick.sampleId);
}

/// None when an edit removes the hit or the instrument has no sample for it. `shift` is how far an edit moves it.
std::optional<HitRecord> TriggerScan::measureOnset(const OnsetRecord& onset, HitOrigin origin,
                                                   std::int64_t& shift) noexcept
{
    HitRecord hit = beginHit(origin, onset.position);
    if (hit.mapPos >= 0 && hasOnset(onset))
        hit.mapWindowPos = history.grid().positionInWindow(hit.mapPos, onset.onsetIndex);
    const auto edits = context.block.plan.editsAt(hit.mapPos, hit.mapWindowPos);
    if (edits.suppress)
        return std::nullopt;
    shift = edits.shift;

    const float rms = chain.settings().levelMatch && !edits.level
                          ? dsp::levelNearOnset(onset.window, analysisRate, 0.0f, true, onset.onsetIndex)
                          : 0.0f;
    hit.rawLevel = edits.level.value_or(onset.level);
    hit.levelFromRms = rms > 0.0f;
    hit.setLevel(hit.levelFromRms ? rms : hit.rawLevel);
    // A stroke on a wrap's edge begins on the other place's sound, and where the wrap cut into a ring its attack is
    // the cut, at whatever phase: it matches its sample either way up by chance, and would set the polarity of all the
    // rest. So does a ring that the lane began to hear in, wherever its first frames place the onset.
    hit.noProbe = onset.forcedAtStreamStart || ringsAtHearing(onset, openingSeconds) ||
                  (wrapIntoSound && onsetOnWrap(onset, result.analysis.grid, onset.position, *wrapIntoSound,
                                                analysisRate * static_cast<double>(result.analysis.grid.decimation)));

    chain.noteHitAt(hit.hitPos);
    if (!chooseSample(hit, edits))
        return std::nullopt;
    // A stroke that the track map holds is the track's own: the audio it was decided on is heard again, so a difference
    // before it doubts the decision no further. Such a stroke cut short, as by a dropout, can match its sample the
    // other way up.
    if (chain.polarity.isDoubted() && context.block.plan.capturedHitOf(hit.mapPos, hit.mapWindowPos) != nullptr)
        chain.polarity.trust();
    chain.align(hit, onset.window, onset.searched, onset.reach, trackedOnset(onset, origin));
    return hit;
}

void TriggerScan::scanLiveOnset(const OnsetRecord& onset) noexcept
{
    chain.advanceTo(onset.position);
    withdrawFoundAgain(onset);
    const bool onRing = opensHearing(onset);
    if (onRing && result.openedOnRing.push(onset.position))
        result.analysis.openedOnRing = {result.openedOnRing.data(), result.openedOnRing.size()};
    if (onRing || (wrapIntoSound && ringsOnAtWrap(onset, result.analysis.grid, onset.position, *wrapIntoSound,
                                                  analysisRate * static_cast<double>(result.analysis.grid.decimation),
                                                  result.analysis.trail))) {
        lastLiveHit.reset();
        return;
    }
    std::int64_t shift = 0;
    auto hit = measureOnset(onset, HitOrigin::Live, shift);
    lastLiveHit = hit;
    if (!hit)
        return;

    // A move to a later time waits until the hit is due, so that it does not hold up the hits behind it.
    hit->playPos += std::min<std::int64_t>(shift, 0);
    startNoEarlierThan(*hit, hit->alignedPos);
    hit->delayUsed = static_cast<int>(hit->playPos - hit->alignedPos);
    chain.scheduler.submit(*hit);
    result.candidates.push({*hit, onset.window, onset.reach, trackedOnset(onset, HitOrigin::Live)});
}

// Playback that starts or jumps into a stroke's ring brings the lane a sound that is there at its first sample. That
// stroke was played before the lane heard it: the lane plays none for its ring. A stroke whose first touch the lane
// hears, however soon after it began to hear, rises out of what came before and plays, and so does one at the top of
// the timeline, or off it, where nothing came before.
bool TriggerScan::opensHearing(const OnsetRecord& onset) const noexcept
{
    return ringsAtHearing(onset, hearingEdgeSeconds);
}

bool TriggerScan::ringsAtHearing(const OnsetRecord& onset, double edgeSeconds) const noexcept
{
    if (!hasOnset(onset) || onset.window.empty() || heardFromTrack.value_or(0) <= 0)
        return false;
    const auto& grid = result.analysis.grid;
    const auto size = static_cast<std::int64_t>(onset.window.size());
    const auto heardFrom = grid.fromAnalysis(result.analysis.heardSince);
    std::int64_t first = 0;
    while (first < size && grid.positionInWindow(onset.position, first) < heardFrom)
        ++first;
    const auto edge = std::max<std::int64_t>(1, std::llround(edgeSeconds * analysisRate));
    if (first == 0 || first >= size || onset.onsetIndex > first + edge)
        return false;
    const auto peakIn = [&](std::int64_t from, std::int64_t to) {
        float peak = 0.0f;
        for (auto index = from; index < std::min(size, to); ++index)
            peak = std::max(peak, std::abs(onset.window[static_cast<std::size_t>(index)]));
        return peak;
    };
    const float opening = peakIn(first, first + std::llround(openingSeconds * analysisRate));
    const bool risesFromQuiet =
        onset.onsetIndex - first >= std::llround(quietBeforeSeconds * analysisRate) &&
        peakIn(first, onset.onsetIndex) < quietShareOfOpening * opening &&
        peakIn(onset.onsetIndex, onset.onsetIndex + std::llround(attackSeconds * analysisRate)) >=
            attackShareOfOpening * opening;
    return !risesFromQuiet && opening >= ringShareOfPeak * dsp::peakAbsFrom(onset.window, onset.onsetIndex);
}

/// The hit placed on the swell waits until a look-ahead after its onset before it starts, and the stroke found again
/// is heard a window after its own onset, less its place in that window: mostly in time to take the first one back.
/// Where the first has started, its sample or its synth lead, both play.
void TriggerScan::withdrawFoundAgain(const OnsetRecord& onset) noexcept
{
    const auto settings = frontEnd.trackerSettings();
    const auto replaced =
        foundAgain.take(onset, settings.decimationFactor(),
                        dsp::StrokeFoundAgain::retriggerSamples(settings.retriggerMs, settings.sampleRate));
    if (!replaced || !lastLiveHit || lastLiveHit->hitPos != *replaced)
        return;
    const HitRecord& last = *lastLiveHit;
    if (chain.scheduler.leadHasSounded(last.hitPos, last.mapPos, onset.position))
        return;
    if (chain.scheduler.cancelHit(last.hitPos, last.mapPos, onset.position)) {
        chain.takeBackHit(last.hitPos);
        if (result.takenBack.push(last.hitPos))
            result.analysis.takenBack = {result.takenBack.data(), result.takenBack.size()};
    }
    const auto measuredNow = [&](const HitCandidate& candidate) { return candidate.hit.hitPos == last.hitPos; };
    if (result.candidates.eraseIf(measuredNow) == 0)
        result.withdrawn.push({last, onset.position});
}

void TriggerScan::scanWindowedOnset(const OnsetRecord& onset) noexcept
{
    // For a while after a jump the stems go on with what the separator heard before it, and the lane's history holds
    // the old place: a stroke that the new place's model run places there, or that sounds at the new place's first
    // sample already, is the old place's, and was judged at the jump.
    if (heardOutAt && context.source == HitSource::KitModel &&
        history.grid().positionInWindow(onset.position, onset.onsetIndex) <= *heardOutAt)
        return;
    std::int64_t shift = 0;
    auto hit = measureOnset(onset, HitOrigin::Windowed, shift);
    if (!hit)
        return;
    chain.anchorDetector();

    const auto& candidate = windowJudge.candidateOf(onset);
    hit->modelProb = candidate.probability;
    hit->modelAux = candidate.aux;
    hit->windowFlag = candidate.bleedChecked;
    hit->windowPos = history.grid().positionInWindow(onset.position, onset.onsetIndex);
    hit->playPos = chain.scheduler.startWithBudget(*hit) + shift;
    result.lateModelHits += hit->playPos < context.block.start;
    startNoEarlierThan(*hit, context.block.start);
    result.candidates.push({*hit, onset.window, onset.reach});
    timedHits.add(*hit);
}

void TriggerScan::collectDueHits() noexcept
{
    const auto& block = context.block;
    for (HitRecord& hit : chain.collectDue(block.start, block.frames)) {
        if (const auto shift = block.plan.editsAt(hit.mapPos, hit.mapWindowPos).shift; shift > 0) {
            HitRecord moved = hit;
            moved.playPos += shift;
            moved.delayUsed = static_cast<int>(moved.playPos - moved.alignedPos);
            if (timedHits.add(moved))
                continue;
        }
        result.hits.push(hit);
    }
}

void TriggerScan::scanEnvelopeTrigger(const FrontEnd::Result& found) noexcept
{
    const auto origin = found.analysis.hopOrigin;
    for (const auto& level : found.levels)
        result.levels.push({origin + level.onset, level.level, origin + level.heardTime});

    // In order of time, so that a hit is corrected by the same earlier ones however long the blocks are.
    auto onsets = result.envelopeOnsets = found.analysis.onsets;
    const auto calibrateUpTo = [&](std::int64_t position) {
        for (; !onsets.empty() && onsets.front().position <= position; onsets = onsets.subspan(1))
            calibrateEventTiming(onsets.front());
    };
    for (const auto& event : found.events) {
        calibrateUpTo(origin + event.finishTime);
        playEvent(event, origin);
    }
    calibrateUpTo(std::numeric_limits<std::int64_t>::max());
}

void TriggerScan::calibrateEventTiming(const OnsetRecord& onset) noexcept
{
    const auto& grid = history.grid();
    const auto* event =
        timing.findEvent(grid.positionInWindow(onset.position, onset.onsetIndex), grid.onsetTolerance());
    if (event == nullptr)
        return;

    HitRecord probe{.hitPos = onset.position, .pick = {.sampleId = event->sampleId}};
    chain.align(probe, onset.window, onset.searched);
    chain.anchorDetector();
    const auto& match = probe.match;
    if (chain.settings().alignMode || match.uncertain || match.quality < reliableQuality)
        return;
    const auto rightStart = onset.position - chain.scheduler.windowDelay + match.shift;
    const auto plainStart = event->position - triggerLag - event->sampleOnset;
    timing.addError(event->sampleId, static_cast<double>(rightStart - plainStart) + match.fraction);
}

/// The hit is already past its transient when it is reported, so its sample starts at once, some way in.
void TriggerScan::playEvent(const dsp::TriggerHit& event, std::int64_t origin) noexcept
{
    const auto& block = context.block;
    const auto start = origin + event.finishTime;
    if (start < block.start || start >= block.end())
        return;

    HitRecord hit = beginHit(HitOrigin::Envelope, origin + event.onset);
    hit.setLevel(event.level);
    hit.rawLevel = event.weightedPeak;
    hit.levelFromRms = chain.settings().levelMatch;
    chain.noteHitAt(start);
    if (!chooseSample(hit, {}))
        return;

    hit.blockOffset = block.offsetOf(start);
    hit.alignedPos = hit.playPos = start;
    // The articulation is told from where the trigger measured the hit, which may lie before where its sample is laid.
    hit.windowPos = origin + event.measuredFrom;
    hit.sampleOnset = chain.sampleOnset(hit.pick.sampleId);

    const auto passed = start + hit.sampleOnset - chain.scheduler.lookahead - (hit.hitPos - triggerLag);
    const double trim = static_cast<double>(passed) - timing.nextCorrection(hit.pick.sampleId);
    if (const auto whole = std::llround(trim); whole >= 0) {
        hit.startTrim = static_cast<int>(whole);
        hit.match.fraction = static_cast<float>(static_cast<double>(whole) - trim);
    }
    timing.remember({hit.hitPos, hit.pick.sampleId, hit.sampleOnset});
    result.hits.insertSorted(hit, &HitRecord::blockOffset);
}

} // namespace bt6::engine
