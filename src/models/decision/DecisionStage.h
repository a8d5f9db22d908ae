#pragma once

#include "models/decision/ClassDecider.h"

namespace bt6::kitsense {

/// Fuses the onset network's and the frame network's word on each frame into decided hits, for one run of audio.
/// It never allocates. One thread at a time.
class DecisionStage {
public:
    /// The models outlive the stage. `frameBefore` holds the onset probabilities just before frame 0.
    DecisionStage(const kitmodels::KitModelSet& models, const StemValues& candidateThresholds,
                  const StemValues& frameBefore) noexcept
        : evidence(candidateThresholds, frameBefore), deciders{{{kickClass, models},
                                                                {snareClass, models},
                                                                {hatClass, models},
                                                                {tomsClass, models},
                                                                {cymbalsClass, models}}}
    {}

    /// Takes the next frame. The hits that come out lie one to four frames back.
    Decisions step(const StemValues& onsets, const ClassValues& lanes, const LevelFlags& levelFlags) noexcept
    {
        evidence.add(onsets, lanes);
        Decisions decisions;
        for (int drumClass = 0; drumClass < classCount; ++drumClass)
            deciders[drumClass].step(evidence, levelFlags[drumClass], decisions);
        return decisions;
    }

    std::uint64_t suppressedCount() const noexcept
    {
        std::uint64_t total = 0;
        for (const ClassDecider& decider : deciders)
            total += decider.suppressedCount();
        return total;
    }

private:
    FrameEvidence evidence;
    std::array<ClassDecider, classCount> deciders;
};

} // namespace bt6::kitsense
