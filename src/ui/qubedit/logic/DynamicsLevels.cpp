/*
 * Converts between band boundaries and band levels under the rule that a boundary is the midpoint
 * of the two levels beside it. With the boundaries fixed, choosing the first level settles all the
 * others, so solving means finding the interval of first levels that meets every limit and taking
 * its middle. When that interval is empty, levels are chosen greedily from the softest band up,
 * and new boundaries are derived from them.
 */
#include "ui/qubedit/logic/DynamicsLevels.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::qubedit::logic {
namespace {

constexpr double openBound = 1e9;
constexpr double windowMargin = 0.001; ///< keeps a level inside the unit window around its band
constexpr double orderStep = 0.0001;   ///< keeps the greedy levels strictly ascending

/// x(k) = offset + sign * t, the centre of band k written with the first centre t as the free value.
struct Centre {
    double offset = 0.0;
    double sign = 1.0;
};

void boundAbove(double limit, const Centre& centre, double& lo, double& hi)
{
    // Dividing by a sign of -1 turns the inequality round, so an upper limit on the centre becomes
    // a lower limit on t.
    const double t = (limit - centre.offset) / centre.sign;
    if (centre.sign > 0)
        hi = std::min(hi, t);
    else
        lo = std::max(lo, t);
}

void boundBelow(double limit, const Centre& centre, double& lo, double& hi)
{
    const double t = (limit - centre.offset) / centre.sign;
    if (centre.sign > 0)
        lo = std::max(lo, t);
    else
        hi = std::min(hi, t);
}

std::vector<double> edgesOf(std::span<const std::int32_t> boundaries)
{
    std::vector<double> edges{0.0};
    for (const std::int32_t b : boundaries)
        edges.push_back(b / static_cast<double>(boundaryScale));
    edges.push_back(1.0);
    return edges;
}

std::vector<double> greedyLevels(const std::vector<double>& b, std::size_t bands)
{
    std::vector<double> levels(bands);
    double previous = -openBound;
    for (std::size_t k = 0; k < bands; ++k) {
        // The ideal level mirrors the previous one about the shared boundary, which keeps that
        // boundary at the midpoint. The first band has no neighbour below and starts from its own
        // middle.
        const double ideal = k == 0 ? (b[0] + b[1]) / 2 : 2 * b[k] - levels[k - 1];
        const double low = std::max(previous + orderStep, b[k + 1] - 1 + windowMargin);
        // Raising the upper limit to at least the lower one keeps the clamp's range valid;
        // ascending order wins over the window.
        const double high = std::max(b[k] + 1 - windowMargin, low);
        levels[k] = std::clamp(ideal, low, high);
        previous = levels[k];
    }
    return levels;
}

} // namespace

std::vector<std::int32_t> boundariesFromLevels(std::span<const double> levels)
{
    const auto n = static_cast<std::int64_t>(levels.size());
    std::vector<std::int32_t> boundaries;
    if (n < 2)
        return boundaries;
    std::int64_t previous = 0;
    for (std::int64_t i = 0; i + 1 < n; ++i) {
        const double middle = std::clamp((levels[i] + levels[i + 1]) / 2, 0.0, 1.0);
        const auto rounded = static_cast<std::int64_t>(std::round(middle * boundaryScale));
        // The cap leaves one step for each later boundary: with 3 levels it is 125, then 126.
        // Three levels of 0.5 both round to 64, and the second boundary moves up to 65.
        const std::int64_t cap = std::clamp<std::int64_t>(i + 128 - n, 1, 126);
        const std::int64_t boundary = rounded > cap ? cap : std::max(rounded, std::min(cap, previous + 1));
        previous = boundary;
        boundaries.push_back(static_cast<std::int32_t>(boundary));
    }
    return boundaries;
}

LevelSolution solveLevels(std::span<const std::int32_t> boundaries)
{
    if (boundaries.empty())
        return {{0.5}, {}, true};
    const std::size_t bands = boundaries.size() + 1;
    const auto b = edgesOf(boundaries);

    std::vector<Centre> centres(bands);
    for (std::size_t k = 1; k < bands; ++k)
        centres[k] = {2 * b[k] - centres[k - 1].offset, -centres[k - 1].sign};

    double lo = -openBound, hi = openBound;
    for (std::size_t k = 0; k < bands; ++k) {
        // Staying below the upper boundary also puts the next centre above it, because the two
        // mirror each other; the last band therefore needs no such limit.
        if (k + 1 < bands)
            boundAbove(b[k + 1], centres[k], lo, hi);
        boundAbove(b[k] + 1 - windowMargin, centres[k], lo, hi);
        boundBelow(b[k + 1] - 1 + windowMargin, centres[k], lo, hi);
    }

    LevelSolution solution;
    // For the single boundary 64 the interval runs from about -0.4951 to 0.5039, so t is 0.0044
    // and the levels are 0.0044 and 1.0034, whose midpoint is 64/127.
    if (lo < hi) {
        const double t = (lo + hi) / 2;
        for (const Centre& centre : centres)
            solution.levels.push_back(centre.offset + centre.sign * t);
        solution.boundaries.assign(boundaries.begin(), boundaries.end());
        solution.exact = true;
        return solution;
    }
    solution.levels = greedyLevels(b, bands);
    solution.boundaries = boundariesFromLevels(solution.levels);
    return solution;
}

std::pair<std::int32_t, std::int32_t> widestBand(std::span<const std::int32_t> boundaries)
{
    std::int32_t previous = 0, bestWidth = -1, bestIndex = 0;
    for (std::size_t i = 0; i <= boundaries.size(); ++i) {
        const std::int32_t edge = i < boundaries.size() ? boundaries[i] : boundaryScale;
        // The strict comparison keeps the earlier of equal widths. Boundaries 40 and 90 give
        // widths 40, 50 and 37, so the result is width 50 at index 1.
        if (edge - previous > bestWidth) {
            bestWidth = edge - previous;
            bestIndex = static_cast<std::int32_t>(i);
        }
        previous = edge;
    }
    return {bestWidth, bestIndex};
}

} // namespace bt6::ui::qubedit::logic
