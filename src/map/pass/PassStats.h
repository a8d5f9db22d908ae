#pragma once

#include "core/Lane.h"

#include <cstdint>
#include <vector>

namespace bt6::map {

struct PolarityTally;

/// What one detection pass did with the hits of a map.
struct PassStats {
    PerLane<int> triggers{};
    PerLane<int> editRemoved{};
    PerLane<int> editAdded{};
    PerLane<int> belowThreshold{};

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
    PerLane<int> voteMeasured{};
    PerLane<int> flipVotes{};
    PerLane<int> keepVotes{};
    PerLane<bool> voteRan{};
    PerLane<bool> undecided{};
    PerLane<bool> polarityInverted{};
    PerLane<int> pendingPolarity{}; ///< hits whose vote waits for the measurement job

    PerLane<int> duplicates{};
    PerLane<int> outsideCoverage{};
    PerLane<int> flamCount{};
    PerLane<std::vector<std::int64_t>> flamPositions; ///< ascending
    PerLane<int> suppressed{};

    /// An undecided vote leaves the lane upright.
    void noteVote(int lane, const PolarityTally& tally) noexcept;

    bool operator==(const PassStats&) const = default;
};

} // namespace bt6::map
