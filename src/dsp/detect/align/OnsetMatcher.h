#pragma once

#include "dsp/detect/HitMeasure.h"
#include "dsp/detect/align/CrossCorrelator.h"
#include "dsp/detect/align/OnsetEstimator.h"

namespace bt6::detect {

struct MatchResult {
    int lag = 0; ///< where the reference's first sample belongs in the hit's buffer
    float fraction = 0.0f;
    float strength = 0.0f;
    MatchMethod method = MatchMethod::NoMatch;
    /// How alike the attacks are, each polarity at its own lag (`CrossCorrelator::Peak::nearStrength`), whichever
    /// method judged the match. Unlike a warping similarity it turns with the hit's polarity, and unlike the match's
    /// strength it is not outweighed by a body that fits half a cycle on, so it is what tells the two polarities
    /// apart.
    float correlation = 0.0f;
    /// `lag` lines the onsets up and no more: a warping match, a short correlation, or a correlation too weak to move
    /// the reference off the onsets.
    bool byOnsets = false;
};

/// Lines a reference up with a hit at their onsets and refines that by their waveforms.
/// One thread at a time; only `configure` allocates.
class OnsetMatcher {
public:
    void configure(int sampleRate);

    int combinedOnset(std::span<const float> samples) noexcept { return estimator.combinedOnset(samples); }
    int envelopeOnset(std::span<const float> samples) noexcept { return estimator.envelopeOnset(samples).onset; }

    /// A `hitOnset` outside the hit is estimated first.
    MatchResult compareWithRow(std::span<const float> hit, std::span<const float> reference, int referenceOnset,
                               int hitOnset) noexcept;

    /// How far from the onsets a correlation may move the reference, short of following a peak.
    int lagRange() const noexcept { return correlator.lagRange(); }

    /// Whether the last `compareWithRow` correlated the hit at the onset it was given, which `compareNegated` needs.
    bool holdsCorrelation() const noexcept { return correlated; }

    /// What `compareWithRow` would give for the hit of the last call negated, the same reference and onsets, while
    /// `holdsCorrelation()`; the caller vouches for the reference's samples. The correlation is that call's negated
    /// (see `CrossCorrelator::negatedPeak`); only the warping, which compares signed samples, is done again.
    MatchResult compareNegated(std::span<const float> negatedHit, std::span<const float> reference, int referenceOnset,
                               int hitOnset) noexcept;

    /// How alike the first 512 samples are, 0..1, when either may run ahead by up to 50 samples.
    static float warpSimilarity(std::span<const float> hit, std::span<const float> reference) noexcept;

    bool nearestPeak = false; ///< see `CrossCorrelator::crossCorrelate`
    bool quickMatch = false;  ///< go by the onsets alone, and only rate the result

private:
    /// Both start at their onsets, and the lag counts from there.
    MatchResult compare(std::span<const float> hit, std::span<const float> reference,
                        std::size_t wholeReferenceLength) noexcept;
    /// What the correlation's peak makes of the match, warping where it is weak.
    static MatchResult judge(const CrossCorrelator::Peak& peak, std::span<const float> hit,
                             std::span<const float> reference) noexcept;

    std::size_t quickMatchLength = 0;
    std::size_t correlatedLength = 0;
    bool correlated = false;
    OnsetEstimator estimator;
    CrossCorrelator correlator;
};

} // namespace bt6::detect
