#pragma once

#include "models/decision/FrameEvidence.h"

namespace bt6::kitsense {

using Decisions = core::FixedList<Decision, 64>;

/// Decides the hits of one drum class, frame by frame.
///
/// It may do two things to the onset network's verdict. It adds hits: a peak of the combined evidence that the trees
/// rate well is held for two frames, and released unless the network reports the hit itself meanwhile. And it absorbs
/// candidates in sparse passages where the trees have proved reliable, leaving the hit to their rating.
class ClassDecider {
public:
    /// The models outlive the decider.
    ClassDecider(int ownClass, const kitmodels::KitModelSet& models) noexcept : drumClass(ownClass), set(&models) {}

    /// After every frame of evidence. Without `mayOverrule`, the network's candidates pass and nothing is added.
    void step(const FrameEvidence& evidence, bool mayOverrule, Decisions& decisions) noexcept;

    /// Candidates and peaks that did not become hits.
    std::uint64_t suppressedCount() const noexcept { return suppressed; }

private:
    struct RatedPeak {
        std::int64_t frame = 0;
        double rating = 0.0;
    };

    /// The rating of a peak at the judged frame that is good enough to become a hit.
    std::optional<double> acceptPeak(const FrameEvidence& evidence) noexcept;
    bool startsPeak(const FrameEvidence& evidence) noexcept;
    void releaseHeldHits(std::int64_t frame, Decisions& decisions) noexcept;
    void judgeCandidates(const FrameEvidence& evidence, bool mayOverrule, Decisions& decisions) noexcept;
    bool treesHaveProvedReliable() const noexcept;
    bool absorbs(const FrameEvidence& evidence, int stem) const noexcept;
    bool mayRelease(const FrameEvidence& evidence, double rating) const noexcept;

    int drumClass;
    const kitmodels::KitModelSet* set;

    std::array<float, 3> recentCombined{}; ///< Oldest first.
    bool inPeak = false;
    RecentEntries<RatedPeak, 3> ratedPeaks;
    RecentEntries<bool, 64> ratingMarks; ///< Per candidate, whether the trees agreed.
    core::FixedList<Decision, 8> heldHits;

    std::int64_t lastAcceptedFrame = neverFrame;
    std::int64_t lastDirectFrame = neverFrame;
    std::int64_t lastReleasedFrame = neverFrame;
    std::int64_t lastAbsorbedFrame = neverFrame;
    std::uint64_t suppressed = 0;
};

} // namespace bt6::kitsense
