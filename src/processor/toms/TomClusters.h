#pragma once

#include <span>
#include <vector>

namespace bt6 {

/// The hits of one tom. Pitches are semitones above 60 Hz.
struct Cluster {
    double centre = 0.0;
    double valleyAbove = 0.0; ///< the sparsest place between it and the next cluster
    std::span<const double> members;
};

/// Groups ascending pitches into at most four toms, lowest first. The members are views of `pitches`.
std::vector<Cluster> findClusters(std::span<const double> pitches);

} // namespace bt6
