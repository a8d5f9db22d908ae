/*
 * Measures sounds against the fitted table of their drum class. Weighted, standardised differences
 * add up to a distance, which an exponential turns into a closeness and then a percentage; ranking
 * sorts candidates by that distance. The two projections share one weighted sum and differ in the
 * feature space and in how they treat values that are not finite.
 */
#include "library/similarity/Similarity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace bt6::lib {

namespace {

// Finite, so distances can be sorted: a NaN among the keys would break the ordering that the sort
// relies on.
constexpr double farthest = std::numeric_limits<double>::max();

const ClassTable& tableOf(DrumType type)
{
    return classTables[static_cast<std::size_t>(type)];
}

PlanePoint project(const FeatureVector& features, const FeatureSpace& space, bool skipNonFinite)
{
    PlanePoint point;
    for (std::size_t i = 0; i < featureCount; ++i) {
        const double z = space.standardised(features, i);
        if (skipNonFinite && !std::isfinite(z))
            continue;
        point.x += z * space.xAxis[i];
        point.y += z * space.yAxis[i];
    }
    // Also catches sums that overflow although each term was finite.
    return std::isfinite(point.x) && std::isfinite(point.y) ? point : PlanePoint{};
}

int toPercent(double closeness)
{
    return static_cast<int>(std::lround(100.0 * closeness));
}

} // namespace

PlanePoint projectClassFeatures(const FeatureVector& features, DrumType type) noexcept
{
    return isDrumClass(type) ? project(features, tableOf(type).space, false) : PlanePoint{};
}

PlanePoint projectFeaturesToMap(const FeatureVector& features) noexcept
{
    return project(features, mapSpace, true);
}

double descriptorDistance(const FeatureVector& reference, const FeatureVector& features, DrumType type) noexcept
{
    if (!isDrumClass(type))
        return farthest;

    const ClassTable& table = tableOf(type);
    double sum = 0.0;
    for (std::size_t i = 0; i < featureCount; ++i) {
        const double difference = table.weights[i] * (features[i] - reference[i]) / table.space.scale[i];
        sum += difference * difference;
    }
    return std::isfinite(sum) ? std::sqrt(sum) : farthest;
}

double closenessOf(double distance, DrumType type) noexcept
{
    // A NaN distance fails the comparison and gives 0. At a distance equal to the class's scale
    // the result is 0.368, shown as 37 %.
    return isDrumClass(type) && distance >= 0.0 ? std::exp(-distance / tableOf(type).distanceScale) : 0.0;
}

int similarityPercent(double distance, DrumType type) noexcept
{
    return toPercent(closenessOf(distance, type));
}

std::vector<RankedCandidate> rankBySimilarity(const FeatureVector& reference, DrumType type,
                                              std::span<const SimilarityCandidate> candidates)
{
    std::vector<RankedCandidate> ranked;
    if (!isDrumClass(type))
        return ranked;

    for (std::size_t position = 0; position < candidates.size(); ++position) {
        if (const auto& [label, features] = candidates[position]; features != nullptr) {
            const double distance = descriptorDistance(reference, *features, type);
            ranked.push_back({label, similarityPercent(distance, type), distance, position});
        }
    }
    // The position settles ties between equal labels, so the order is the same on each run.
    std::ranges::sort(ranked, {}, [](const auto& each) { return std::tie(each.distance, each.label, each.position); });
    return ranked;
}

} // namespace bt6::lib
