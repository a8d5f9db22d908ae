#pragma once

#include "map/analysis/DetectionSignal.h"
#include "map/analysis/HitBuilder.h"
#include "map/analysis/LaneResults.h"

#include <deque>

namespace bt6::map {

/// Checks a model's candidates against the audio once their windows have passed, and makes hits of those that hold.
class CandidateConfirmer {
public:
    /// Starts with the input's seeds, if any. All must outlive it.
    CandidateConfirmer(const AnalysisInput& settings, DetectionSignal& detectionSignal, HitBuilder& hitBuilder,
                       LaneResults& out);

    /// A detection of the lane model; they come in order.
    void add(const SeedCandidate& candidate) { waiting.push_back(candidate); }

    void confirmDue();

private:
    std::int64_t windowEndOf(const SeedCandidate& candidate) const noexcept;
    void judgeSeed(const SeedCandidate& seed, const HitBuilder::Found& found);
    void judgeDetection(const SeedCandidate& detection, const HitBuilder::Found& found);

    const AnalysisInput& input;
    DetectionSignal& signal;
    HitBuilder& builder;
    LaneResults& results;
    std::deque<SeedCandidate> waiting;
    std::optional<std::int64_t> lastAccepted; ///< in analysis samples
    float loudest = 0.0f;                     ///< of the detections so far
};

} // namespace bt6::map
