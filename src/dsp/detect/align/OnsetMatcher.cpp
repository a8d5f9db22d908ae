#include "dsp/detect/align/OnsetMatcher.h"

#include "dsp/math/Correlation.h"
#include "dsp/math/Rounding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace bt6::detect {

namespace {

constexpr double quickMatchSeconds = 0.015;
constexpr float usableCorrelation = 0.3f;

/// Below this correlation warping is tried, and from this similarity on it is believed.
constexpr float warpingThreshold = 0.5f;

bool isInside(int index, std::span<const float> samples) noexcept
{
    return index >= 0 && index < std::ssize(samples);
}

std::span<const float> atMost(std::span<const float> samples, std::size_t length) noexcept
{
    return samples.first(std::min(samples.size(), length));
}

constexpr int warpLengthLimit = 512;

/// The cheapest path through the table of differences between the first `length` samples of two signals, within a
/// band about its diagonal. Each cell is the cheapest of its three earlier neighbours plus its own difference: the
/// least of the cell up and to the left, the cell above (both a row up on the anti-diagonal two and one before) and
/// the cell to the left (the same row, one before), each tried as `std::min({a, b, c})` tries them, plus the
/// magnitude of the difference of the hit's sample in its row and the reference's in its column. The cells of one
/// anti-diagonal depend only on the two before it, so they are worked out together, eight at a time, each with the
/// same operations as one at a time. Every hit's block that warps fills some 50,000 cells, so the whole table is
/// also built for the wider instruction set.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
float warpCost(const float* hitSamples, const float* referenceSamples, int length) noexcept
{
    using Eight = float __attribute__((vector_size(32)));
    using Bits = std::uint32_t __attribute__((vector_size(32)));
    constexpr int lanes = 8;
    constexpr int bandRadius = 50;
    constexpr float unreachable = std::numeric_limits<float>::max();
    constexpr std::uint32_t magnitude = 0x7fffffff;
    constexpr Bits magnitudeBits{magnitude, magnitude, magnitude, magnitude,
                                 magnitude, magnitude, magnitude, magnitude};
    // An anti-diagonal's last step of eight may run past its cells, into these spare ones: what it leaves there is
    // never read, and its cells past the band are written after it.
    using Row = std::array<float, warpLengthLimit + lanes>;
    const int last = length - 1;

    // The first row and the first column are running sums; the cells just outside the band cannot be reached.
    Row hit{}, reversed{}, firstRow{}, firstColumn{};
    float runningSum = 0.0f;
    for (int column = 0; column < length; ++column)
        firstRow[column] = runningSum += std::abs(hitSamples[0] - referenceSamples[column]);
    firstColumn[0] = firstRow[0];
    for (int row = 1; row <= std::min(bandRadius + 1, last); ++row)
        firstColumn[row] = firstColumn[row - 1] + std::abs(hitSamples[row] - referenceSamples[0]);
    for (int i = 0; i < length; ++i) {
        hit[i] = hitSamples[i];
        reversed[i] = referenceSamples[last - i];
    }

    // Three anti-diagonals, each indexed by row: the one being filled and the two before it.
    std::array<Row, 3> diagonals{};
    for (int sum = 0; sum <= 2 * last; ++sum) {
        float* const cells = diagonals[sum % 3].data();
        const float* const before = diagonals[(sum + 2) % 3].data();
        const float* const twoBefore = diagonals[(sum + 1) % 3].data();
        // The rows whose cells lie in the grid, at most one step outside the band (|row - column| <= radius + 1).
        const int lowest = std::max({0, sum - last, (sum - bandRadius) >> 1});
        const int highest = std::min({last, sum, (sum + bandRadius + 1) >> 1});
        const int firstInside = std::max({1, sum - last, (sum - bandRadius + 1) >> 1});
        const int lastInside = std::min({last, sum - 1, (sum + bandRadius) >> 1});

        // `reversed[row + offset]` is the reference's sample in the row's column.
        const int offset = last - sum;
        for (int row = firstInside; row <= lastInside; row += lanes) {
            Eight upLeft, up, left, hitEight, referenceEight;
            std::memcpy(&upLeft, twoBefore + row - 1, sizeof upLeft);
            std::memcpy(&up, before + row - 1, sizeof up);
            std::memcpy(&left, before + row, sizeof left);
            std::memcpy(&hitEight, hit.data() + row, sizeof hitEight);
            std::memcpy(&referenceEight, reversed.data() + (row + offset), sizeof referenceEight);
            // `x < least ? x : least`, lane by lane: the steps of `std::min({upLeft, up, left})`.
            Eight least = up < upLeft ? up : upLeft;
            least = left < least ? left : least;
            const Eight difference = hitEight - referenceEight;
            // A cast between vectors of one size keeps the bits.
            const Eight cell = least + (Eight)((Bits)difference & magnitudeBits);
            std::memcpy(cells + row, &cell, sizeof cell);
        }

        const auto edge = [&](int row) {
            const int column = sum - row;
            if (row == 0)
                return firstRow[column];
            if (column == 0)
                return firstColumn[row];
            return unreachable;
        };
        for (int row = lowest; row < std::min(firstInside, highest + 1); ++row)
            cells[row] = edge(row);
        for (int row = std::max(lastInside + 1, firstInside); row <= highest; ++row)
            cells[row] = edge(row);
    }
    return diagonals[(2 * last) % 3][last];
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
    correlated = false;
    if (!isInside(referenceOnset, reference))
        return {};
    const bool onsetGiven = isInside(hitOnset, hit);
    if (!onsetGiven)
        hitOnset = combinedOnset(hit);
    if (!isInside(hitOnset, hit))
        return {};

    MatchResult result = compare(hit.subspan(hitOnset), reference.subspan(referenceOnset), reference.size());
    result.lag += hitOnset - referenceOnset;
    // An estimated onset is not known to be the same for the negated hit.
    correlated = onsetGiven && !quickMatch && correlator.holdsCorrelation();
    return result;
}

MatchResult OnsetMatcher::compareNegated(std::span<const float> negatedHit, std::span<const float> reference,
                                         int referenceOnset, int hitOnset) noexcept
{
    if (!correlated || quickMatch || !isInside(referenceOnset, reference) || !isInside(hitOnset, negatedHit))
        return compareWithRow(negatedHit, reference, referenceOnset, hitOnset);

    MatchResult result =
        judge(correlator.negatedPeak(), negatedHit.subspan(hitOnset), reference.subspan(referenceOnset));
    result.lag += hitOnset - referenceOnset;
    return result;
}

MatchResult OnsetMatcher::compare(std::span<const float> hit, std::span<const float> reference,
                                  std::size_t wholeReferenceLength) noexcept
{
    if (quickMatch)
        return {.strength = static_cast<float>(dsp::pearson(atMost(hit, quickMatchLength), reference)),
                .method = MatchMethod::ShortCorrelation};

    return judge(
        correlator.crossCorrelate(atMost(hit, wholeReferenceLength), atMost(reference, hit.size()), nearestPeak), hit,
        reference);
}

MatchResult OnsetMatcher::judge(const CrossCorrelator::Peak& peak, std::span<const float> hit,
                                std::span<const float> reference) noexcept
{
    if (peak.strength < warpingThreshold)
        if (const float similarity = warpSimilarity(hit, reference); similarity >= warpingThreshold)
            return {.strength = similarity, .method = MatchMethod::Warping};
    if (peak.strength >= usableCorrelation)
        return {peak.lag, peak.fraction, peak.strength, MatchMethod::CrossCorrelation};
    return {.strength = peak.strength, .method = MatchMethod::NoMatch};
}

float OnsetMatcher::warpSimilarity(std::span<const float> hit, std::span<const float> reference) noexcept
{
    constexpr float costWeight = 5.0f;
    const auto length =
        static_cast<int>(std::min({hit.size(), reference.size(), static_cast<std::size_t>(warpLengthLimit)}));
    if (length == 0)
        return 0.0f;
    const float cost = warpCost(hit.data(), reference.data(), length);
    return std::clamp(1.0f - costWeight * cost / static_cast<float>(length), 0.0f, 1.0f);
}

} // namespace bt6::detect
