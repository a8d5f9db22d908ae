#include "dsp/detect/align/OnsetMatcher.h"

#include "dsp/math/Correlation.h"
#include "dsp/math/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bt6::detect {

namespace {

constexpr double quickMatchSeconds = 0.015;
constexpr float usableCorrelation = 0.3f;

/// Below this correlation warping is tried, and from this similarity on it is believed.
constexpr float warpingThreshold = 0.5f;

std::span<const float> atMost(std::span<const float> samples, std::size_t length) noexcept
{
    return samples.first(std::min(samples.size(), length));
}

} // namespace

void OnsetMatcher::configure(int sampleRate)
{
    quickMatchLength = dsp::roundHalfUp(sampleRate * quickMatchSeconds);
    estimator.configure(sampleRate);
    correlator.configure(sampleRate);
}

MatchResult OnsetMatcher::compareWithRow(std::span<const float> hit, std::span<const float> reference,
                                         int referenceOnset, int hitOnset) noexcept
{
    const auto isInside = [](int index, std::span<const float> samples) {
        return index >= 0 && index < std::ssize(samples);
    };
    if (!isInside(referenceOnset, reference))
        return {};
    if (!isInside(hitOnset, hit))
        hitOnset = combinedOnset(hit);
    if (!isInside(hitOnset, hit))
        return {};

    MatchResult result = compare(hit.subspan(hitOnset), reference.subspan(referenceOnset), reference.size());
    result.lag += hitOnset - referenceOnset;
    return result;
}

MatchResult OnsetMatcher::compare(std::span<const float> hit, std::span<const float> reference,
                                  std::size_t wholeReferenceLength) noexcept
{
    if (quickMatch)
        return {.strength = static_cast<float>(dsp::pearson(atMost(hit, quickMatchLength), reference)),
                .method = MatchMethod::ShortCorrelation};

    const auto peak =
        correlator.crossCorrelate(atMost(hit, wholeReferenceLength), atMost(reference, hit.size()), nearestPeak);
    if (peak.strength < warpingThreshold)
        if (const float similarity = warpSimilarity(hit, reference); similarity >= warpingThreshold)
            return {.strength = similarity, .method = MatchMethod::Warping};
    if (peak.strength >= usableCorrelation)
        return {peak.lag, peak.fraction, peak.strength, MatchMethod::CrossCorrelation};
    return {.strength = peak.strength, .method = MatchMethod::NoMatch};
}

float OnsetMatcher::warpSimilarity(std::span<const float> hit, std::span<const float> reference) noexcept
{
    constexpr std::size_t lengthLimit = 512;
    constexpr int bandRadius = 50;
    constexpr float costWeight = 5.0f;
    constexpr float unreachable = std::numeric_limits<float>::max();

    const auto length = static_cast<int>(std::min({hit.size(), reference.size(), lengthLimit}));
    if (length == 0)
        return 0.0f;

    // One row of the cost table, overwritten from left to right.
    std::array<float, lengthLimit> cost;
    float runningSum = 0.0f;
    for (int column = 0; column < length; ++column)
        cost[column] = runningSum += std::abs(hit[0] - reference[column]);

    for (int row = 1; row < length; ++row) {
        const int first = std::max(row - bandRadius, 1);
        const int last = std::min(row + bandRadius, length - 1);
        float upperLeft = cost[first - 1];
        cost[first - 1] = first == 1 ? upperLeft + std::abs(hit[row] - reference[0]) : unreachable;
        for (int column = first; column <= last; ++column) {
            const float cheapest = std::min({upperLeft, cost[column], cost[column - 1]});
            upperLeft = cost[column];
            cost[column] = cheapest + std::abs(hit[row] - reference[column]);
        }
        if (last + 1 < length)
            cost[last + 1] = unreachable;
    }
    return std::clamp(1.0f - costWeight * cost[length - 1] / static_cast<float>(length), 0.0f, 1.0f);
}

} // namespace bt6::detect
