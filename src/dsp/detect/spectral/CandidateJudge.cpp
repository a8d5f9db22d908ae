#include "dsp/detect/spectral/CandidateJudge.h"

#include "dsp/detect/OnsetSearch.h"
#include "dsp/math/ClippedPeak.h"
#include "dsp/math/Levels.h"
#include "dsp/math/Rounding.h"

#include <algorithm>

namespace bt6::dsp {

namespace {

constexpr double lookbackSeconds = 0.04;
constexpr double ringSpanSeconds = 0.02;
constexpr float riseFactor = 2.0f;
constexpr int searchEnd = captureLength - onsetSearchTail;
/// A rise that began this long before the onset was found is a swell, picked late.
constexpr double swellLeadSeconds = 0.01;
/// How much louder than the searched part after the onset the window's unsearched end has to be to hold a stroke
/// begun there.
constexpr float tailStrokeRatio = 2.0f;

int zeroCrossings(std::span<const float> samples) noexcept
{
    int count = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        count += (samples[i] < 0.0f) != (samples[i - 1] < 0.0f) ? 1 : 0;
    return count;
}

} // namespace

/// A stroke that begins in the unsearched end, after the candidate's own sound, is the next candidate's, and the
/// search could not have placed the onset on it.
float CandidateJudge::peakAfterOnset(std::span<const float> window, int onset) noexcept
{
    const float peak = peakBeforeClipping(window, onset, std::ssize(window));
    const auto searched = std::min<std::int64_t>(searchEnd, std::ssize(window));
    if (onset >= searched)
        return peak;
    const float searchedPeak = peakBeforeClipping(window, onset, searched);
    return peak > tailStrokeRatio * searchedPeak ? searchedPeak : peak;
}

void CandidateJudge::prepare(const OnsetTrackerSettings& settings, int filterLead) noexcept
{
    const float rate = settings.analysisRate();
    gate.floor = settings.threshold;
    gate.prepare(rate);
    gate.learning = settings.dualCandidates;
    playsToms = settings.playsToms;
    drum = settings.drum;
    silence.prepare(rate, filterLead);
    strokeBands.prepare(rate);
    loudStrokes.bands.prepare(rate);
    strokeAttack.prepare(rate);
    envelope.prepare(hopLength, rate);
    searchRate = settings.analysisRateOn ? rate : referenceRate;
    searchHead = onsetSearchHeadAt(searchRate);
    lookback = roundHalfUp(lookbackSeconds * rate);
    ringSpan = roundHalfUp(ringSpanSeconds * rate);
    ringForecast.prepare(rate);
    swellLead = roundHalfUp(swellLeadSeconds * rate);
    searchesOnset = settings.dualCandidates;
    checksSilence = settings.silenceCheck;
    reset();
}

void CandidateJudge::reset() noexcept
{
    gate.forget();
    strokeBands.reset();
    strokeAttack.reset();
    envelope.reset();
    underFloor.reset();
    takenForRing.reset();
    silence.reset();
    hopPeaks = {};
    hopsSeen = 0;
    relearns = false;
    softestStroke = 0.0f;
    judgesBleedByStrokesBefore = false;
    judgesBleedByLoudStrokes = false;
    loudStrokes.forget();
}

void CandidateJudge::jump() noexcept
{
    const float softest = softestStroke;
    LoudStrokes loud = loudStrokes;
    if (const float crossings = strokeAttack.typicalRingCrossings(); crossings >= 0.0f)
        loud.ringCrossings = crossings;
    reset();
    softestStroke = softest;
    loudStrokes = loud;
    judgesBleedByStrokesBefore = softest > 0.0f;
    judgesBleedByLoudStrokes = loud.level > 0.0f;
}

bool CandidateJudge::isKnownDrumsBleed(const CandidateGate::Evidence& evidence) const noexcept
{
    // A fill lasts a bar or so: two seconds at 120 beats a minute.
    constexpr double firstHearingSeconds = 2.0;
    return judgesBleedByStrokesBefore && evidence.peak < floorOf(gate.floor, softestStroke) &&
           gate.secondsHeard(evidence.position) < firstHearingSeconds;
}

bool CandidateJudge::addsUnlikeLoudStrokes(const CandidateGate::Evidence& evidence,
                                           const StrokeBands::Measure& bands) const noexcept
{
    const StrokeBands& loud = loudStrokes.bands;
    if (!judgesBleedByLoudStrokes || evidence.peak >= CandidateGate::bleedShareOfLane * loudStrokes.level)
        return false;
    CandidateGate::Evidence asLoud = evidence;
    asLoud.likeness = loud.likeness(bands);
    asLoud.likenessOfStroke = loud.likenessOfStroke();
    asLoud.laneAddsLowDown = loud.addsLowDown();
    asLoud.lowestBandShort = loud.lowestBandShort(bands);
    asLoud.stickShare = loud.stickShare(bands);
    asLoud.upperShare = loud.upperShare(bands);
    asLoud.laneUpperShare = loud.laneUpperShare();
    asLoud.laneRingCrossings = loudStrokes.ringCrossings;
    // A lower drum's bleed on a snare's or a hi-hat's microphone, a kick's, adds from 400 Hz up under half of what the
    // lane's loud strokes add there, where a soft stroke of a stick is duller than a loud one but not so dull.
    constexpr float dullShare = 0.5f;
    const bool dullerThanLoudStrokes = asLoud.upperShare >= 0.0f && asLoud.upperShare < dullShare &&
                                       asLoud.laneUpperShare >= CandidateGate::upperShareOfWires && !playsToms;
    return dullerThanLoudStrokes || CandidateGate::addsUnlikeLane(asLoud);
}

void CandidateJudge::learnLoudStroke(const Ruling& ruling) noexcept
{
    const float level = ruling.verdict.level;
    if (ruling.onset < 0 || level <= 0.0f || startsInSound(ruling))
        return;
    // What the lane took for its loudest before was not its drum at full stroke.
    if (level >= LoudStrokes::newLoudest * loudStrokes.level)
        loudStrokes.forget();
    loudStrokes.level = std::max(loudStrokes.level, level);
    if (level >= LoudStrokes::loudShare * loudStrokes.level) {
        loudStrokes.bands.learn(ruling.bands);
        judgesBleedByLoudStrokes = false;
    }
}

void CandidateJudge::forgetLane() noexcept
{
    gate.forgetLane();
    strokeBands.reset();
    strokeAttack.reset();
    loudStrokes.forget();
    judgesBleedByLoudStrokes = false;
    relearns = false;
}

void CandidateJudge::observeHop(float peak) noexcept
{
    hopPeaks[hopsSeen++ % hopPeaks.size()] = {silence.samplesSeen() - 1, peak};
    envelope.observeHop(silence.samplesSeen() - 1, peak);
}

CandidateJudge::Ruling CandidateJudge::judge(const OnsetCandidate& candidate, std::span<const float> reached,
                                             std::optional<std::int64_t> searchStart, LevelTests tests) noexcept
{
    const auto window = reached.last(std::min<std::size_t>(reached.size(), captureLength));
    if (!searchesOnset)
        return {gate.judgeBlock(window, candidate.strength, candidate.due)};
    if (searchStart.value_or(0) >= searchEnd)
        return {{0.0f, CandidateClass::Retrigger}, searchEnd};

    Ruling ruling;
    const auto start = static_cast<int>(std::max<std::int64_t>(searchStart.value_or(0), 0));
    const int levelOnset = findOnsetPeak(window, start, true, searchRate);
    ruling.onset =
        searchStart ? onsetOnRing(reached, levelOnset, std::max(start, searchHead), *searchStart) : levelOnset;
    ruling.reachedUnderRing = ruling.onset != levelOnset;
    ruling.levelOnset = levelOnset;
    ruling.search = {.length = window.size(),
                     .start = start,
                     .scaled = true,
                     .rate = searchRate,
                     .onset = ruling.onset,
                     .underRing = ruling.reachedUnderRing};
    const float peak = peakAfterOnset(window, ruling.onset);
    const std::int64_t windowStart = silence.samplesSeen() - captureLength;
    ruling.onsetSample = windowStart + ruling.onset;
    if (candidate.onRingOnly && ruling.onset >= std::ssize(window) - candidateWait) {
        ruling.verdict = {peak, CandidateClass::TooWeak};
        return ruling;
    }

    const float before = levelBefore(window, ruling.onset);
    const LevelTests rises = levelRises(peak, before, ruling.onsetSample, tests);
    ruling.risesOverRecent = rises.overRecent;
    ruling.risesOverHistory = rises.overHistory;

    CandidateGate::Evidence evidence{peak,
                                     candidate.strength,
                                     candidate.due,
                                     candidate.second,
                                     candidate.recent,
                                     ruling.risesOverRecent,
                                     ruling.risesOverHistory,
                                     before,
                                     candidate.peakStrength};
    evidence.riseOverRingDb = candidate.riseOverRingDb;
    evidence.mustRiseAsStroke = candidate.mustRiseAsStroke;
    describeRing(window, ruling.onset, evidence);
    ruling.bands = strokeBands.measure(window, ruling.onset, ringSpan);
    evidence.ownBandRise = strokeBands.ownBandRise(ruling.bands);
    evidence.risesAsStroke = strokeBands.risesAsStroke(ruling.bands);
    evidence.upperShare = strokeBands.upperShare(ruling.bands);
    evidence.likeness = strokeBands.likeness(ruling.bands);
    evidence.likenessOfStroke = strokeBands.likenessOfStroke();
    evidence.laneAddsLowDown = strokeBands.addsLowDown();
    evidence.lowestBandShort = strokeBands.lowestBandShort(ruling.bands);
    evidence.stickShare = strokeBands.stickShare(ruling.bands);
    evidence.strokeGoesOnTo = envelope.expectedLevel(ruling.onsetSample, silence.samplesSeen() - 1);
    const int onsetInReached = ruling.onset + static_cast<int>(std::ssize(reached) - std::ssize(window));
    evidence.attackStepDb = strokeAttack.stepDb(reached, onsetInReached);
    evidence.laneRingCrossings = strokeAttack.typicalRingCrossings();
    evidence.struckWithStick = strokeBands.struckWithStick();
    evidence.laneUpperShare = strokeBands.laneUpperShare();
    evidence.playsToms = playsToms;
    evidence.addsAsLaneDrum = addsAsDrum(drum, ruling.bands);
    ruling.ringCrossingsPerSecond = evidence.ringCrossingsPerSecond;
    ruling.ringBefore = before;
    ruling.onLaneWires = CandidateGate::ringIsNoiseInNoisyLane(evidence);
    // A stick's attack is what a ring cannot foretell; a beater's soft one it may.
    if (before > 0.0f && strokeBands.struckWithStick()) {
        const auto forecast = ringForecast.measure(reached, onsetInReached);
        evidence.ringForetold = forecast.ringForetold;
        evidence.unforetold = forecast.unforetold;
    }
    ruling.addsAsAnotherDrum = CandidateGate::addsUnlikeLane(evidence);
    ruling.verdict = gate.judge(evidence);
    if (ruling.verdict.reason == CandidateClass::Retrigger)
        judgeFromRise(reached, searchStart, tests, evidence, ruling);
    // Another drum's bleed heard after a jump sets none of the lane's level, as it would not on a straight play.
    if ((ruling.verdict.accepted() || ruling.verdict.reason == CandidateClass::BelowFloor) &&
        (isKnownDrumsBleed(evidence) || addsUnlikeLoudStrokes(evidence, ruling.bands))) {
        ruling.verdict = {.level = peak, .reason = CandidateClass::BelowFloor, .anotherDrumFirst = true};
        ruling.bleedAfterJump = true;
    }
    // What a stroke under the floor goes on sounding, where it swells a little over that floor, is under it too. Its
    // level was read to the end of its window: what rises over the floor before then is a stroke of its own.
    if (ruling.verdict.accepted() && underFloor && ruling.onsetSample >= underFloor->judgedUntil) {
        evidence.strokeGoesOnTo = envelope.expectedLevel(underFloor->onsetSample, underFloor->level,
                                                         ruling.onsetSample, silence.samplesSeen() - 1);
        if (gate.soundsOnFrom(evidence, underFloor->level))
            ruling.verdict = {peak, CandidateClass::BelowFloor};
    }
    // The same holds for what a candidate taken for the ring goes on sounding, after the window it was judged on.
    if (ruling.verdict.accepted() && takenForRing && ruling.onsetSample >= takenForRing->judgedUntil) {
        evidence.strokeGoesOnTo = envelope.expectedLevel(takenForRing->onsetSample, takenForRing->level,
                                                         ruling.onsetSample, silence.samplesSeen() - 1);
        if (gate.soundsOnFromRing(evidence, takenForRing->level))
            ruling.verdict = {peak, CandidateClass::Retrigger};
    }
    if (checksSilence)
        ruling.start = silence.startOf(window, ruling.onset, peak);

    const CandidateClass reason = ruling.verdict.reason;
    ruling.forced = ruling.start != SilenceTracker::Start::InSound &&
                    (reason == CandidateClass::TooWeak || reason == CandidateClass::Retrigger);
    if (ruling.forced)
        ruling.verdict.reason = CandidateClass::Accepted;
    return ruling;
}

/// A stroke that swells is picked at its peak, long after its rise began, so the ring before its onset is its own
/// rise. Where the rise stands out of what sounded before it, that is the ring it is judged against, and the level
/// tests are made against it too. A swell inside a stroke that still sounds rises out of that stroke, which it does
/// not outdo. Where the lane's rings are noise and so is the one before the candidate, a brushed stroke on the last
/// one's sustain may not stand out of it either, yet rise in the lane's own band from where it began; it is judged
/// from that rise against what sounded before it, by every test of the gate, which tells the stroke still sounding
/// from a new one. Such a stroke may fall back from its first burst before the loudest one that the search took for
/// its attack, as a brush's sweep slows and speeds up again.
void CandidateJudge::judgeFromRise(std::span<const float> reached, std::optional<std::int64_t> searchStart,
                                   LevelTests tests, const CandidateGate::Evidence& atOnset, Ruling& ruling) noexcept
{
    const int lead = static_cast<int>(std::ssize(reached)) - captureLength;
    const auto earliest = static_cast<int>(std::max<std::int64_t>(searchStart.value_or(-lead) + lead, 0));
    const auto searched = static_cast<int>(std::max<std::int64_t>(searchStart.value_or(0), searchHead));
    const int onset = ruling.onset + lead;
    const int riseStart = findStrokeStart(reached, onset, earliest, searched + lead, true, searchRate,
                                          ruling.onLaneWires ? RingBefore::LaneWires : RingBefore::Any);
    if (onset - riseStart < swellLead)
        return;

    const float before = levelBefore(reached, riseStart);
    if (atOnset.peak < CandidateGate::standsOutOfRing * before && !CandidateGate::ringIsNoiseInNoisyLane(atOnset))
        return;
    const LevelTests rises =
        levelRises(atOnset.peak, before, silence.samplesSeen() - std::ssize(reached) + riseStart, tests);
    CandidateGate::Evidence fromRise = atOnset;
    fromRise.risesOverRecent = rises.overRecent;
    fromRise.risesOverHistory = rises.overHistory;
    fromRise.ringBefore = before;
    fromRise.ringCrest = CandidateGate::notKept;
    fromRise.ringCrossingsPerSecond = CandidateGate::notKept;
    fromRise.energyRise = CandidateGate::notKept;
    describeRing(reached, riseStart, fromRise);
    const StrokeBands::Measure bands = strokeBands.measure(reached, riseStart, ringSpan);
    fromRise.ownBandRise = strokeBands.ownBandRise(bands);
    fromRise.risesAsStroke = strokeBands.risesAsStroke(bands);
    fromRise.upperShare = strokeBands.upperShare(bands);
    fromRise.likeness = strokeBands.likeness(bands);
    fromRise.lowestBandShort = strokeBands.lowestBandShort(bands);
    fromRise.stickShare = strokeBands.stickShare(bands);
    fromRise.addsAsLaneDrum = addsAsDrum(drum, bands);
    ruling.verdict = gate.judge(fromRise);
    ruling.addsAsAnotherDrum = CandidateGate::addsUnlikeLane(fromRise);
    ruling.risesOverRecent = rises.overRecent;
    ruling.risesOverHistory = rises.overHistory;
}

/// The candidate is judged where its stroke begins. Judged at a later swell of its own, the stroke's own attack would
/// pass for the ring before it.
int CandidateJudge::onsetOnRing(std::span<const float> reached, int onset, int searchFrom,
                                std::int64_t ringFrom) noexcept
{
    const int lead = static_cast<int>(std::ssize(reached)) - captureLength;
    const auto earliest = static_cast<int>(std::max<std::int64_t>(ringFrom + lead, 0));
    return ringedOnset.reachBack(reached, onset + lead, earliest, searchFrom + lead, searchRate) - lead;
}

void CandidateJudge::hear(const OnsetCandidate& candidate, const Ruling& ruling) noexcept
{
    relearns = ruling.verdict.accepted() && startsLane(candidate.due, ruling.verdict.level);
    // Another drum's bleed heard first starts the lane's hearing but sets none of its level.
    gate.hear(candidate.due, ruling.verdict.level, !ruling.verdict.anotherDrumFirst);
    if (ruling.verdict.reason == CandidateClass::BelowFloor && ruling.onset >= 0)
        underFloor = Stroke{ruling.onsetSample, ruling.verdict.level,
                            ruling.onsetSample - ruling.onset + captureLength};
    if (ruling.verdict.reason == CandidateClass::Retrigger && ruling.onset >= 0)
        takenForRing = Stroke{ruling.onsetSample, ruling.verdict.level,
                              ruling.onsetSample - ruling.onset + captureLength};
}

bool CandidateJudge::startsLane(std::int64_t position, float level) const noexcept
{
    // Everything the lane heard before lies under the floor that follows this hit.
    return laneFloorShare * level > gate.laneLevel(position);
}

void CandidateJudge::learn(const OnsetCandidate& candidate, const Ruling& ruling) noexcept
{
    // A soft hit may be another drum's bleed that no louder stroke of this one hid.
    constexpr float typicalShareOfLane = 0.25f;
    underFloor.reset();
    takenForRing.reset();
    // What already sounded where playback jumped to began before it: no stroke of the lane's at the new place.
    if (!startsInSound(ruling))
        judgesBleedByStrokesBefore = false;
    if (relearns) {
        strokeBands.reset();
        strokeAttack.reset();
        envelope.reset();
        gate.forgetSharpness();
        relearns = false;
        softestStroke = 0.0f;
        loudStrokes.forget();
        judgesBleedByLoudStrokes = false;
    }
    learnLoudStroke(ruling);
    if (ruling.verdict.level > 0.0f && (softestStroke <= 0.0f || ruling.verdict.level < softestStroke))
        softestStroke = ruling.verdict.level;
    if (ruling.onset >= 0 && ruling.verdict.level >= typicalShareOfLane * gate.laneLevel(candidate.due))
        strokeBands.learn(ruling.bands);
    strokeAttack.learnRing(ruling.ringCrossingsPerSecond, ruling.ringBefore, ruling.verdict.level);

    // The hops from the onset on passed before the stroke was accepted; they are the first of its envelope.
    if (ruling.onset >= 0) {
        envelope.beginStroke(ruling.onsetSample, ruling.verdict.level);
        for (std::size_t i = 0; i < hopPeaks.size(); ++i) {
            const HopPeak& hop = hopPeaks[(hopsSeen + i) % hopPeaks.size()];
            if (hop.lastSample > ruling.onsetSample)
                envelope.observeHop(hop.lastSample, hop.peak);
        }
    }

    // The strength of a forced hit is the very thing that was not typical of the drum.
    if (ruling.forced)
        gate.learn(candidate.due, ruling.verdict.level, 0.0f, CandidateGate::notKept);
    else
        gate.learn(candidate.due, ruling.verdict.level,
                   candidate.peakStrength >= 0.0f ? candidate.peakStrength : candidate.strength, candidate.recent);
}

void CandidateJudge::describeRing(std::span<const float> window, int onset,
                                  CandidateGate::Evidence& evidence) const noexcept
{
    const int span = std::min({ringSpan, onset, static_cast<int>(std::ssize(window)) - onset});
    const auto ring = window.subspan(static_cast<std::size_t>(onset - span), static_cast<std::size_t>(span));
    const float ringRms = rmsOfSpan(ring, 0, span);
    if (ringRms <= 0.0f)
        return;
    evidence.ringCrest = peakAbs(ring) / ringRms;
    evidence.ringCrossingsPerSecond = static_cast<float>(zeroCrossings(ring)) * gate.rate / static_cast<float>(span);
    evidence.energyRise = rmsOfSpan(window, onset, span) / ringRms;
}

CandidateJudge::LevelTests CandidateJudge::levelRises(float peak, float before, std::int64_t onsetSample,
                                                      LevelTests tests) const noexcept
{
    const bool rises = peak >= riseFactor * before;
    const bool lookbackIsInStream = onsetSample >= lookback;
    return {.overRecent = tests.overRecent && rises,
            .overHistory = tests.overHistory && rises && lookbackIsInStream && before > 0.0f};
}

float CandidateJudge::levelBefore(std::span<const float> samples, int onset) const noexcept
{
    const std::int64_t samplesStart = silence.samplesSeen() - std::ssize(samples);
    float level = peakAbsIn(samples, onset - lookback, onset);
    for (const HopPeak& hop : hopPeaks)
        if (hop.lastSample >= samplesStart + onset - lookback && hop.lastSample < samplesStart)
            level = std::max(level, hop.peak);
    return level;
}

} // namespace bt6::dsp
