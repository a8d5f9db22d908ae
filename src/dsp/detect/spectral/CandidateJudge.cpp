#include "dsp/detect/spectral/CandidateJudge.h"

#include "dsp/detect/OnsetSearch.h"
#include "dsp/math/Levels.h"
#include "dsp/math/Rounding.h"

#include <algorithm>

namespace bt6::dsp {

namespace {

constexpr double lookbackSeconds = 0.04;
constexpr float riseFactor = 2.0f;
constexpr int searchEnd = captureLength - onsetSearchTail;

} // namespace

void CandidateJudge::prepare(const OnsetTrackerSettings& settings, int filterLead) noexcept
{
    const float rate = settings.analysisRate();
    gate.floor = settings.threshold;
    gate.rate = rate;
    gate.learning = settings.dualCandidates;
    silence.prepare(rate, filterLead);
    searchRate = settings.analysisRateOn ? rate : referenceRate;
    lookback = roundHalfUp(lookbackSeconds * rate);
    searchesOnset = settings.dualCandidates;
    checksSilence = settings.silenceCheck;
    reset();
}

void CandidateJudge::reset() noexcept
{
    gate.forget();
    silence.reset();
    hopPeaks = {};
    hopsSeen = 0;
}

void CandidateJudge::observeHop(float peak) noexcept
{
    hopPeaks[hopsSeen++ % hopPeaks.size()] = {silence.samplesSeen() - 1, peak};
}

CandidateJudge::Ruling CandidateJudge::judge(const OnsetCandidate& candidate, std::span<const float> window,
                                             std::int64_t searchStart, LevelTests tests) const noexcept
{
    if (!searchesOnset)
        return {gate.judgeBlock(window, candidate.strength, candidate.due)};
    if (searchStart >= searchEnd)
        return {{0.0f, CandidateClass::Retrigger}, searchEnd};

    Ruling ruling;
    ruling.onset = findOnsetPeak(window, static_cast<int>(std::max<std::int64_t>(searchStart, 0)), true, searchRate);
    const float peak = peakAbsFrom(window, ruling.onset);

    const float before = levelBefore(window, ruling.onset);
    const bool rises = peak >= riseFactor * before;
    const bool lookbackIsInStream = silence.samplesSeen() - captureLength + ruling.onset >= lookback;
    ruling.risesOverRecent = tests.overRecent && rises;
    ruling.risesOverHistory = tests.overHistory && rises && lookbackIsInStream && before > 0.0f;

    ruling.verdict = gate.judge({peak, candidate.strength, candidate.due, candidate.second, candidate.recent,
                                 ruling.risesOverRecent, ruling.risesOverHistory, before, candidate.peakStrength});
    if (checksSilence)
        ruling.start = silence.startOf(window, ruling.onset, peak);

    const CandidateClass reason = ruling.verdict.reason;
    ruling.forced = ruling.start != SilenceTracker::Start::InSound &&
                    (reason == CandidateClass::TooWeak || reason == CandidateClass::Retrigger);
    if (ruling.forced)
        ruling.verdict = {peak, CandidateClass::Accepted};
    return ruling;
}

void CandidateJudge::learn(const OnsetCandidate& candidate, const Ruling& ruling) noexcept
{
    // The strength of a forced hit is the very thing that was not typical of the drum.
    if (ruling.forced)
        gate.learn(candidate.due, ruling.verdict.level, 0.0f, CandidateGate::notKept);
    else
        gate.learn(candidate.due, ruling.verdict.level,
                   candidate.peakStrength >= 0.0f ? candidate.peakStrength : candidate.strength, candidate.recent);
}

float CandidateJudge::levelBefore(std::span<const float> window, int onset) const noexcept
{
    const std::int64_t windowStart = silence.samplesSeen() - captureLength;
    float level = peakAbsIn(window, onset - lookback, onset);
    for (const HopPeak& hop : hopPeaks)
        if (hop.lastSample >= windowStart + onset - lookback && hop.lastSample < windowStart)
            level = std::max(level, hop.peak);
    return level;
}

} // namespace bt6::dsp
