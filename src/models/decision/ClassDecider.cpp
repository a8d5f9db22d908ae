#include "models/decision/ClassDecider.h"

#include <limits>
#include <utility>

namespace bt6::kitsense {

namespace {

constexpr float leastPeakEvidence = 0.3f;
/// A peak that the onset network did not hear at all is never accepted.
constexpr float decisionFloor = 0.02f;
constexpr double goodRating = 0.5;
constexpr int holdFrames = 2;
/// A hit of the network's and one of the stage's this close together are the same hit.
constexpr int sameHitFrames = 3;
constexpr int closeRepeatFrames = 2;

constexpr int shortSpan = 20;
constexpr int longSpan = 50;
constexpr int sparseCandidates = 3;
constexpr int noLimit = std::numeric_limits<int>::max();

/// Limits are on candidates in the frames before, and must not be reached.
struct ClassRules {
    int leastAcceptedGap;
    int ratingMarkWindow = 0;

    bool absorbUnlessRatedGood = false;
    bool absorbNeedsLanePeaks = false;
    float absorbBelowProbability = std::numeric_limits<float>::infinity();
    int absorbLimitOfClassLong = noLimit;
    int absorbLimitOfAllLong = noLimit;

    double releaseRating = 0.0;
    bool releaseNeedsLanePeaks = false;
    int releaseLimitOfClassShort = noLimit;
    int releaseLimitOfAllLong = noLimit;
    float releaseProbability = 0.0f;
};

constexpr std::array<ClassRules, classCount> rulesOf{{
    {.leastAcceptedGap = 3,
     .ratingMarkWindow = 8,
     .absorbUnlessRatedGood = true,
     .absorbLimitOfClassLong = 4,
     .releaseRating = 0.8},
    {.leastAcceptedGap = 3,
     .ratingMarkWindow = 16,
     .absorbNeedsLanePeaks = true,
     .releaseRating = 0.6,
     .releaseNeedsLanePeaks = true},
    {.leastAcceptedGap = 4, .ratingMarkWindow = 16, .releaseRating = 0.6, .releaseLimitOfClassShort = 3},
    {.leastAcceptedGap = 4, .releaseLimitOfAllLong = 8, .releaseProbability = 0.3f},
    {.leastAcceptedGap = 4,
     .absorbNeedsLanePeaks = true,
     .absorbBelowProbability = 0.98f,
     .absorbLimitOfAllLong = 18,
     .releaseRating = 0.5,
     .releaseProbability = 0.1f},
}};

} // namespace

void ClassDecider::step(const FrameEvidence& evidence, bool mayOverrule, Decisions& decisions) noexcept
{
    const std::int64_t frame = evidence.judgedFrame();
    if (frame < 0)
        return recentCombined.fill(evidence.combinedEvidence(drumClass));

    const auto rating = acceptPeak(evidence);
    releaseHeldHits(frame, decisions);
    judgeCandidates(evidence, mayOverrule, decisions);

    if (rating && mayOverrule && frame - lastDirectFrame > sameHitFrames && mayRelease(evidence, *rating))
        heldHits.push({.drumClass = drumClass,
                       .frame = frame,
                       .probability = *rating,
                       .gate = set->peakJudges.passThresholds[drumClass],
                       .closeRepeat = frame - lastAbsorbedFrame < closeRepeatFrames});
}

bool ClassDecider::startsPeak(const FrameEvidence& evidence) noexcept
{
    const auto [oldest, older, judged] = recentCombined;
    const float newest = evidence.combinedEvidence(drumClass);
    recentCombined = {older, judged, newest};

    const bool peak = judged >= std::max({leastPeakEvidence, oldest, older, newest});
    return !std::exchange(inPeak, peak) && peak;
}

std::optional<double> ClassDecider::acceptPeak(const FrameEvidence& evidence) noexcept
{
    if (!startsPeak(evidence))
        return std::nullopt;

    const std::int64_t frame = evidence.judgedFrame();
    const double rating = set->peakJudges.rate(drumClass, evidence.features(drumClass));
    const bool passes = rating >= set->peakJudges.passThresholds[drumClass];
    if (evidence.highestOfClass(drumClass) < decisionFloor) {
        suppressed += passes;
        return std::nullopt;
    }

    ratedPeaks.push({frame, rating});
    if (!passes || frame - lastAcceptedFrame < rulesOf[drumClass].leastAcceptedGap)
        return std::nullopt;
    lastAcceptedFrame = frame;
    return rating;
}

void ClassDecider::releaseHeldHits(std::int64_t frame, Decisions& decisions) noexcept
{
    while (!heldHits.empty() && heldHits.front().frame < frame - holdFrames) {
        lastReleasedFrame = heldHits.front().frame;
        decisions.push(heldHits.front());
        heldHits.erase(heldHits.begin());
    }
}

void ClassDecider::judgeCandidates(const FrameEvidence& evidence, bool mayOverrule, Decisions& decisions) noexcept
{
    const auto isOwn = [this](int stem) { return classOfStem(stem) == drumClass; };
    if (std::ranges::none_of(evidence.candidateStems(), isOwn))
        return;

    // The network has come round to a hit that was being held: its word replaces the stage's.
    const std::int64_t frame = evidence.judgedFrame();
    const bool supersedes = !heldHits.empty();
    heldHits.clear();

    for (const int stem : evidence.candidateStems() | std::views::filter(isOwn)) {
        if (mayOverrule && !supersedes && absorbs(evidence, stem)) {
            lastAbsorbedFrame = frame;
            ++suppressed;
        } else if (!supersedes && frame - lastReleasedFrame <= sameHitFrames) {
            ++suppressed;
        } else {
            decisions.push({drumClass, frame, evidence.probability(stem), stem});
            lastDirectFrame = frame;
        }
    }

    ratingMarks.push(std::ranges::any_of(ratedPeaks.newestFirst(), [frame](const RatedPeak& peak) {
        return peak.frame >= frame - 1 && peak.rating >= goodRating;
    }));
}

bool ClassDecider::treesHaveProvedReliable() const noexcept
{
    const int window = rulesOf[drumClass].ratingMarkWindow;
    return ratingMarks.size() >= window &&
           2 * std::ranges::count(ratingMarks.newestFirst() | std::views::take(window), true) >= window;
}

bool ClassDecider::absorbs(const FrameEvidence& evidence, int stem) const noexcept
{
    const ClassRules& rules = rulesOf[drumClass];
    return treesHaveProvedReliable() && evidence.candidatesOfClass(drumClass, shortSpan) < sparseCandidates &&
           evidence.candidatesOfClass(drumClass, longSpan) < rules.absorbLimitOfClassLong &&
           evidence.candidatesOfAllStems(longSpan) < rules.absorbLimitOfAllLong &&
           evidence.highestOfStem(stem, 1) < rules.absorbBelowProbability &&
           (!rules.absorbNeedsLanePeaks || evidence.lanePeakShareOk(drumClass)) &&
           (!rules.absorbUnlessRatedGood ||
            set->candidateJudges.rate(drumClass, evidence.features(drumClass)) < goodRating);
}

bool ClassDecider::mayRelease(const FrameEvidence& evidence, double rating) const noexcept
{
    const ClassRules& rules = rulesOf[drumClass];
    return rating >= rules.releaseRating && evidence.highestOfClass(drumClass) >= rules.releaseProbability &&
           evidence.candidatesOfClass(drumClass, shortSpan) < rules.releaseLimitOfClassShort &&
           evidence.candidatesOfAllStems(longSpan) < rules.releaseLimitOfAllLong &&
           (!rules.releaseNeedsLanePeaks || evidence.lanePeakShareOk(drumClass));
}

} // namespace bt6::kitsense
