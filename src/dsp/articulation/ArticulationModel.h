#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace bt6::dsp {

/// Boosted decision trees: the sum of one leaf from each. Whoever loads them checks that every feature index is in
/// range and that every child follows its parent. Read-only afterwards, so any thread may use them.
struct TreeEnsemble {
    struct Node {
        double threshold = 0.0; ///< a feature up to this goes left
        double value = 0.0;     ///< of a leaf
        std::int16_t feature = 0;
        std::int16_t left = 0;
        std::int16_t right = 0;
        bool isLeaf = false;
        bool missingGoesLeft = false; ///< the way for a feature that is NaN
    };

    /// Node 0 is the root.
    using Tree = std::vector<Node>;

    double sum(std::span<const float> features) const noexcept;

    double base = 0.0;
    std::vector<Tree> trees;
};

/// Rates a hi-hat hit from closed (0) to open (1). The gate says whether it is open at all, the value how far.
struct ArticulationModel {
    /// The rating that divides closed hits from the others.
    static constexpr double openFrom = 0.465;

    /// The trees see this many features when they are reordered.
    static constexpr std::size_t orderedFeatures = 124;

    float rating(std::span<const float> features) const noexcept;

    TreeEnsemble gate;
    TreeEnsemble value;
    float gateThreshold = 0.5f;
    std::vector<std::uint8_t> featureOrder; ///< where the trees expect each feature; empty for "as they come"
};

} // namespace bt6::dsp
