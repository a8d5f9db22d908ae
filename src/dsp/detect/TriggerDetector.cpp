#include "dsp/detect/TriggerDetector.h"

#include "dsp/detect/TrackerRecords.h"
#include "dsp/resample/Resampler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace bt6::detect {

namespace {

using dsp::captureLength;

constexpr float leastQualityPercent = 40.0f;
constexpr float mostQualityPercent = 110.0f;
constexpr int toleratedFailures = 5;
constexpr double onsetGuardSeconds = 0.02;

bool isPoor(float qualityPercent) noexcept
{
    return qualityPercent < leastQualityPercent || qualityPercent > mostQualityPercent;
}

/// A match in input samples: decimation turns part of the fraction into whole ones.
HitMeasure atInputRate(const MatchResult& match, int decimation) noexcept
{
    const float fraction = static_cast<float>(decimation) * match.fraction;
    const float whole = decimation > 1 ? std::round(fraction) : 0.0f;
    return {decimation * match.lag + static_cast<int>(whole), fraction - whole, match.strength, false,
            match.correlation};
}

/// The hit aligner's lead-in of silence, then the head as mono at the analysis rate.
std::vector<float> headWithLeadIn(std::span<const float> stereo, int inputRate, int decimation)
{
    std::vector<float> left;
    std::vector<float> right;
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
        left.push_back(stereo[i]);
        right.push_back(stereo[i + 1]);
    }
    if (decimation > 1) {
        left = dsp::resampleBuffer(left, inputRate, inputRate / decimation);
        right = dsp::resampleBuffer(right, inputRate, inputRate / decimation);
    }

    std::vector<float> head(HitAligner::leadIn);
    for (std::size_t i = 0; i < std::min<std::size_t>(left.size(), Al6::headLength); ++i)
        head.push_back(0.5f * right[i] + 0.5f * left[i]);
    return head;
}

} // namespace

void Al6::configure(const DetectorSettings& newSettings, int referenceCount)
{
    config = newSettings;
    referenceCount = std::max(referenceCount, 0);
    const auto rate = static_cast<int>(config.sampleRate / static_cast<float>(decimationFactor()));

    analysis.configure(rate);
    analysis.nearestPeak = config.strictAlign;
    buffers.configure(referenceCount);
    buffers.setRate(rate);
    referenceInfos.assign(referenceCount, {});
    tracedHit.assign(captureLength, 0.0f);
    correlatedWindow.assign(captureLength, 0.0f);
    correlated = {};

    resetHitState();
    trace = {};
    envelopeOnsetPending = false;
    fresh = true;
}

ReferenceInfo Al6::learnReference(int index, std::span<const float> stereo, bool atAnalysisRate)
{
    fresh = false;
    if (!isReference(index))
        return {};
    correlated.held = false;

    const auto padded =
        headWithLeadIn(stereo, static_cast<int>(config.sampleRate), atAnalysisRate ? 1 : decimationFactor());
    const int alignerOnset = buffers.storeReference(index, padded);
    const auto head = buffers.waveform(index);
    const int attack = findOnsetStart(head);

    ReferenceInfo info{.attackIndex = attack, .length = static_cast<int>(head.size()), .failed = attack < 0};
    if (config.useStoredAttack)
        info.attackIndex = alignerOnset;
    else if (info.failed)
        info.attackIndex = std::max(analysis.combinedOnset(padded) - HitAligner::leadIn, 0);
    else
        buffers.setOnset(index, attack);
    return referenceInfos[index] = info;
}

HitMeasure Al6::measureHit(std::span<const float> window, int referenceIndex, std::int64_t windowEnd,
                           const dsp::SearchedOnset& searched, std::span<const float> reach, int trackedOnset) noexcept
{
    Search search = searchOnset(window, windowEnd, referenceIndex, searched);
    const bool aligns = config.matchMode == MatchMode::Alignment;
    if (aligns)
        matchPastRing(search, trackedOnset);
    // The reach ends with the window, and the search reads the window's first `captureLength` samples at most.
    reach = reach.size() > window.size() ? reach.first(reach.size() - window.size() + search.window.size())
                                         : std::span<const float>{};
    fresh = false;
    lastWindowEnd = windowEnd;
    lastOnsetIndex = search.onset;

    const bool trusted = aligns && quickAlign();
    const Traced traced = aligns ? traceAlignment(search, referenceIndex) : traceCorrelation(search, referenceIndex);
    trace = traced.trace;
    trace.rejected = !trusted && (trace.rejected || config.forceFallback);

    // A stroke that a ring hides is placed at its kit model's time: a match of the sample would lock onto the ring's
    // cycles. That is no failure of the matches.
    const bool atModelTime = searched.ringHidesOnsetIn(search.window, config.scaleOnsetWindows, analysisRate());
    const bool fallback = atModelTime || (fallbackLatched && !trusted) || countMatch(trace.rejected);
    const bool tracked = aligns && trackedOnset >= 0 && trackedOnset < std::ssize(search.window);
    if (fallback) {
        // The fraction is dropped before it is split, so no whole sample of it reaches the traced match.
        trace.matchOffset -= traced.carriedSamples;
        trace.altOffset -= traced.carriedSamples;
        trace.fraction = 0.0f;
        trace.correction = attackOffset(referenceIndex);
        if (atModelTime)
            trace.onsetOffset = decimationFactor() * search.onset;
        else if (aligns)
            trace.onsetOffset = decimationFactor() * (tracked ? trackedOnset : strokeOnset(search, reach));
    } else {
        // A match that finds no lag of its own lays the sample's attack on the onset it was given.
        if (tracked && traced.byOnsets) {
            const int moved = decimationFactor() * (trackedOnset - search.matched);
            trace.matchOffset += moved;
            trace.altOffset += moved;
        }
        trace.onsetOffset = 0;
        trace.correction = -trace.matchOffset;
    }

    trace.negCorrection = -trace.correction;
    trace.latched = fallbackLatched;
    trace.fallbackRun = fallbackRun;
    trace.searchOnset = decimationFactor() * search.onset;
    trace.searchStart = decimationFactor() * search.start;
    trace.rateClass = buffers.step();
    return {trace.onsetOffset - trace.correction, trace.fraction, trace.qualityPercent / 100.0f, fallback,
            traced.correlation};
}

RefineResult Al6::refineOnset(std::span<const float> window, int referenceIndex, std::int64_t windowEnd,
                              int trackedOnset) noexcept
{
    if (config.matchMode != MatchMode::Alignment || (fallbackLatched && !quickAlign()) || !isReference(referenceIndex))
        return {.fallback = true};

    Search search = searchOnset(window, windowEnd, referenceIndex);
    matchPastRing(search, trackedOnset);
    const MatchResult match = matchReference(search, referenceIndex);
    if (!quickAlign() && (isPoor(100.0f * match.strength) || config.forceFallback))
        return {decimationFactor() * strokeOnset(search) - attackOffset(referenceIndex), 0.0f, match.strength, true,
                match.correlation};
    return atInputRate(match, decimationFactor());
}

void Al6::acceptLastHit() noexcept
{
    lastOnsetPos = lastWindowEnd + decimationFactor() * (lastOnsetIndex - captureLength);
    fresh = false;
}

void Al6::resetHitState() noexcept
{
    fallbackLatched = false;
    fallbackRun = 0;
    firstMatch = true;
    lastOnsetPos = noOnset;
    lastWindowEnd = 0;
    lastOnsetIndex = 0;
}

const MeasureTrace& Al6::lastMeasure() noexcept
{
    if (std::exchange(envelopeOnsetPending, false))
        trace.envelopeOnset = decimationFactor() * analysis.envelopeOnset(std::span(tracedHit).first(tracedHitLength));
    return trace;
}

int Al6::attackOffset(int referenceIndex) const noexcept
{
    return isReference(referenceIndex) ? decimationFactor() * referenceInfos[referenceIndex].attackIndex : 0;
}

Al6::Search Al6::searchOnset(std::span<const float> window, std::int64_t windowEnd, int referenceIndex,
                             const dsp::SearchedOnset& searched) const noexcept
{
    window = window.first(std::min<std::size_t>(window.size(), captureLength));
    const auto hit = window.first(window.empty() ? 0 : window.size() - 1);
    if (negatesCorrelated(window, windowEnd, referenceIndex))
        return {window, hit, windowEnd, correlated.start, correlated.onset, correlated.onset, true};

    const int start = firstSearchable(windowEnd - decimationFactor() * captureLength, captureLength);

    const bool scaled = config.scaleOnsetWindows;
    int onset = searched.onset;
    if (!searched.repeats(window, start, scaled, analysisRate())) {
        onset = dsp::findOnsetPeak(window, start, scaled, analysisRate());
        // The judge read the stroke from before the window, under the last one's ring, where a search of the window
        // alone finds only a later swell of it.
        if (searched.ringOnsetIn(window, scaled, analysisRate()) && searched.onset >= start && searched.onset < onset)
            onset = searched.onset;
        // The judge found a kit model's stroke about the model's time: what sounds before it in the window is
        // another drum's attack that its stem carries, or the ring of a louder stroke; what rises later than the model
        // errs is a later stroke, as a flam's main stroke after its grace note.
        if (searched.modelOnsetOvertakes(window, scaled, analysisRate(), onset) ||
            searched.ringHidesOnsetIn(window, scaled, analysisRate()))
            onset = searched.onset;
    }
    return {.window = window, .hit = hit, .end = windowEnd, .start = start, .onset = onset, .matched = onset};
}

int Al6::firstSearchable(std::int64_t spanStart, int length) const noexcept
{
    const auto guard = static_cast<std::int64_t>(config.sampleRate * onsetGuardSeconds);
    return static_cast<int>(
        std::clamp<std::int64_t>((lastOnsetPos + guard - spanStart) / decimationFactor(), 0, length));
}

/// A hit placed by its onset rather than by its match: on the last hit's ring the level search may take the ring's
/// own crossing a cycle early, so the stroke is placed where the ring stops foretelling it. A stroke soon after the
/// window's start leaves too little of the ring in it to fit, and the reach before the window holds the rest.
int Al6::strokeOnset(const Search& search, std::span<const float> reach) noexcept
{
    const float rate = analysisRate();
    const auto lead = static_cast<int>(std::ssize(reach) - std::ssize(search.window));
    if (lead <= 0 || dsp::RingedOnset::readsRing(search.onset, search.start, rate))
        return ringedOnset.place(search.window, search.onset, search.start, rate);

    const std::int64_t reachStart = search.end - decimationFactor() * (captureLength + lead);
    const int earliest = firstSearchable(reachStart, captureLength + lead);
    return ringedOnset.place(reach, search.onset + lead, earliest, rate) - lead;
}

bool Al6::negatesCorrelated(std::span<const float> window, std::int64_t windowEnd, int referenceIndex) const noexcept
{
    if (!correlated.held || !analysis.holdsCorrelation() || quickAlign() ||
        referenceIndex != correlated.referenceIndex || windowEnd != correlated.windowEnd ||
        lastOnsetPos != correlated.lastOnsetPos || window.size() != correlated.length)
        return false;
    // Sample for sample the other sign, to the bit.
    constexpr std::uint32_t signBit = 0x80000000u;
    std::uint32_t differing = 0;
    for (std::size_t i = 0; i < window.size(); ++i)
        differing |=
            std::bit_cast<std::uint32_t>(window[i]) ^ std::bit_cast<std::uint32_t>(correlatedWindow[i]) ^ signBit;
    return differing == 0;
}

void Al6::matchPastRing(Search& search, int trackedOnset) const noexcept
{
    if (trackedOnset < 0 || trackedOnset >= std::ssize(search.window))
        return;
    const bool scaled = config.scaleOnsetWindows;
    const int apart = trackedOnset - search.onset;
    if ((apart > analysis.lagRange() &&
         dsp::onsetSwellsRing(search.window, search.onset, search.start, scaled, analysisRate())) ||
        (-apart > analysis.lagRange() &&
         dsp::onsetContinuesToneFrom(search.window, trackedOnset, search.onset, search.start, scaled, analysisRate())))
        search.matched = trackedOnset;
}

MatchResult Al6::matchReference(const Search& search, int referenceIndex) noexcept
{
    if (!isReference(referenceIndex))
        return {.method = MatchMethod::NoReference};
    const auto row = buffers.waveform(referenceIndex);
    const int rowOnset = referenceInfos[referenceIndex].attackIndex;
    // The correlation held is of the onset that it was matched from.
    if (search.negatesCorrelated && search.matched == correlated.matched)
        return analysis.compareNegated(search.hit, row, rowOnset, search.matched);

    const MatchResult match = analysis.compareWithRow(search.hit, row, rowOnset, search.matched);
    correlated = {.held = analysis.holdsCorrelation(),
                  .referenceIndex = referenceIndex,
                  .windowEnd = search.end,
                  .lastOnsetPos = lastOnsetPos,
                  .start = search.start,
                  .onset = search.onset,
                  .matched = search.matched,
                  .length = search.window.size()};
    if (correlated.held)
        std::ranges::copy(search.window, correlatedWindow.begin());
    return match;
}

Al6::Traced Al6::traceAlignment(const Search& search, int referenceIndex) noexcept
{
    const int decimation = decimationFactor();
    const MatchResult match = matchReference(search, referenceIndex);
    const HitMeasure placed = atInputRate(match, decimation);
    tracedHitLength = std::min(search.hit.size(), tracedHit.size());
    std::copy_n(search.hit.begin(), tracedHitLength, tracedHit.begin());
    envelopeOnsetPending = true;
    return {{.qualityPercent = 100.0f * match.strength,
             .matchOffset = placed.offset,
             .altOffset = placed.offset,
             .fraction = placed.fraction,
             .rejected = isPoor(100.0f * match.strength),
             .onsetOffset = decimation * search.onset,
             .status = match.method},
            placed.offset - decimation * match.lag,
            match.correlation,
            match.byOnsets};
}

Al6::Traced Al6::traceCorrelation(const Search& search, int referenceIndex) noexcept
{
    const int decimation = decimationFactor();
    const AlignResult match = buffers.alignHit(search.hit, referenceIndex, firstMatch, config.searchScale);
    firstMatch = false;
    envelopeOnsetPending = false;

    const bool matches = 100.0f * std::max(match.positiveCorrelation, match.negativeCorrelation) >= leastQualityPercent;
    return {{.qualityPercent = 100.0f * match.positiveCorrelation,
             .negativePercent = 100.0f * match.negativeCorrelation,
             .matchOffset = decimation * match.positiveLag,
             .altOffset = decimation * match.negativeLag,
             .rejected = !matches || match.inverted,
             .onsetOffset = decimation * match.onset,
             .envelopeOnset = decimation * match.onset,
             .polarityRejected = matches && match.inverted},
            0,
            match.positiveCorrelation};
}

/// Keeps the run of failures, and passes `failed` on.
bool Al6::countMatch(bool failed) noexcept
{
    fallbackRun = failed ? fallbackRun + 1 : 0;
    if (fallbackRun > toleratedFailures)
        fallbackLatched = true;
    return failed;
}

} // namespace bt6::detect
