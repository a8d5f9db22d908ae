#pragma once

#include "core/bytes/Crypto.h"
#include "library/similarity/FittedTables.h"

#include <span>
#include <vector>

// How alike two measured sounds are, and where they lie on the maps. Any thread.
namespace bt6::lib {

/// Among the sounds of its own class. (0, 0) for an unknown type and for features that are not finite.
PlanePoint projectClassFeatures(const FeatureVector& features, DrumType type) noexcept;

/// Among all sounds. Features that are not finite are left out.
PlanePoint projectFeaturesToMap(const FeatureVector& features) noexcept;

/// The largest double for an unknown type and for features that are not finite.
double descriptorDistance(const FeatureVector& reference, const FeatureVector& features, DrumType type) noexcept;

/// 1 for equal sounds, falling towards 0 with their distance.
double closenessOf(double distance, DrumType type) noexcept;

/// The closeness in whole percent.
int similarityPercent(double distance, DrumType type) noexcept;

struct SimilarityCandidate {
    fmt::Digest128 label{};
    const FeatureVector* features = nullptr; ///< Null leaves the candidate out.
};

struct RankedCandidate {
    fmt::Digest128 label{};
    int percent = 0;
    double distance = 0.0;
    std::size_t position = 0; ///< Among the candidates.
};

/// Nearest first; empty for an unknown type.
std::vector<RankedCandidate> rankBySimilarity(const FeatureVector& reference, DrumType type,
                                              std::span<const SimilarityCandidate> candidates);

} // namespace bt6::lib
