#pragma once

#include "core/Lane.h"

#include <cstdint>
#include <vector>

namespace bt6::map {

struct PolarityTally;

/// What one detection pass did with the hits of a map.
struct PassStats {
    core::PerLane<int> triggers{};
    core::PerLane<int> editRemoved{};
    core::PerLane<int> editAdded{};
    core::PerLane<int> belowThreshold{};

    // How the triggers were aligned.
    int reliableMeasures = 0;
    int unreliableMeasures = 0;
    int fallbacks = 0; ///< without a sample, or added
    int measured = 0;
    int cacheHits = 0;
    int onsetDerived = 0;
    int unresolved = 0; ///< left without a trigger
    int lateCopies = 0; ///< left for the lane to align live

    // The polarity vote.
    core::PerLane<int> voteMeasured{};
    core::PerLane<int> flipVotes{};
    core::PerLane<int> keepVotes{};
    core::PerLane<bool> voteRan{};
    core::PerLane<bool> undecided{};
    core::PerLane<bool> polarityInverted{};
    core::PerLane<int> pendingPolarity{}; ///< hits whose vote waits for the measurement job

    core::PerLane<int> duplicates{};
    core::PerLane<int> outsideCoverage{};
    core::PerLane<int> flamCount{};
    core::PerLane<std::vector<std::int64_t>> flamPositions; ///< ascending
    core::PerLane<int> suppressed{};

    /// An undecided vote leaves the lane upright.
    void noteVote(int lane, const PolarityTally& tally) noexcept;

    bool operator==(const PassStats&) const = default;
};

} // namespace bt6::map
