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
/// How much of the hit and the reference, from their onsets, the correlation compares. The hit's window is a fixed
/// number of samples, so what it holds after the onset is shorter at 48 kHz than at 44.1 kHz; a body correlates better
/// over less of it, which tipped more strokes from the onsets to the lag. This is what every rate's window holds.
constexpr double correlatedSeconds = 0.032;
constexpr float usableCorrelation = 0.3f;

/// Below this correlation warping is tried, and from this similarity on it is believed. A correlation below it that
/// the warping does not confirm either rates the match but leaves the reference on the onsets: the peak of so weak a
/// correlation is where a sound unlike the hit fits it best by chance, anywhere in the lag range, and the strokes of one
/// take would land there or on their onsets as each sample's correlation came out a little over or under the least
/// quality of a match.
constexpr float warpingThreshold = 0.5f;

bool isInside(int index, std::span<const float> samples) noexcept
{
    return index >= 0 && index < std::ssize(samples);
}

std::span<const float> atMost(std::span<const float> samples, std::size_t length) noexcept
{
    return samples.first(std::min(samples.size(), length));
}

/// The warping table's limits: its side, and how far a path may stray from the diagonal.
constexpr int warpLengthLimit = 512;
constexpr int bandRadius = 50;
constexpr float unreachable = std::numeric_limits<float>::max();

using Eight = float __attribute__((vector_size(32)));
using EightBits = std::uint32_t __attribute__((vector_size(32)));
constexpr int eight = sizeof(Eight) / sizeof(float);
/// Room for a last step of eight cells that starts at the table's last row.
constexpr int paddedLength = warpLengthLimit + eight;

/// What the table is filled from, each row padded so that a step of eight never reads past its end.
struct WarpInputs {
    std::array<float, paddedLength> hit;
    std::array<float, paddedLength> reversed; ///< the reference back to front
    std::array<float, warpLengthLimit> firstRow;
    std::array<float, bandRadius + 2> firstColumn; ///< as far as the band reaches
};

/// The cost of the cheapest path through the table of differences, corner to corner, within the band. Each cell is
/// the least of the cell up and to the left, the cell above and the cell to the left, taken in that order, plus the
/// difference of the hit's sample in its row and the reference's in its column. The cells of one anti-diagonal
/// depend only on the two before it, so they are worked out eight at a time, each with the steps of one at a time.
/// A step may run past the band's last cell; the cells it writes there are the band's edge, written after it, or
/// lie outside what any later anti-diagonal reads. Every hit's block fills some 50,000 cells, so this is also built
/// for the wider instruction set.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
float cheapestPathCost(const WarpInputs& in, int last) noexcept
{
    constexpr std::uint32_t magnitude = 0x7fffffff;
    constexpr EightBits magnitudeBits{magnitude, magnitude, magnitude, magnitude,
                                      magnitude, magnitude, magnitude, magnitude};

    // Three anti-diagonals, each indexed by row: the one being filled and the two before it.
    std::array<std::array<float, paddedLength>, 3> diagonals;
    for (auto& diagonal : diagonals)
        diagonal.fill(unreachable);
    float* cells = diagonals[0].data();
    float* before = diagonals[2].data();
    float* twoBefore = diagonals[1].data();

    // The cells of rows `firstRow` to `lastRow` of the anti-diagonal, eight at a time.
    const auto fillInside = [&](int sum, int firstRow, int lastRow) {
        const int offset = last - sum; // from a row to its column's place in `reversed`
        for (int row = firstRow; row <= lastRow; row += eight) {
            Eight upLeft, up, left, hitSamples, referenceSamples;
            std::memcpy(&upLeft, twoBefore + row - 1, sizeof upLeft);
            std::memcpy(&up, before + row - 1, sizeof up);
            std::memcpy(&left, before + row, sizeof left);
            std::memcpy(&hitSamples, in.hit.data() + row, sizeof hitSamples);
            std::memcpy(&referenceSamples, in.reversed.data() + row + offset, sizeof referenceSamples);
            // `x < least ? x : least`, lane by lane: `std::min({upLeft, up, left})`, the first of the least.
            Eight least = up < upLeft ? up : upLeft;
            least = left < least ? left : least;
            const Eight difference = hitSamples - referenceSamples;
            // A cast between vectors of one size keeps the bits.
            const Eight cell = least + (Eight)((EightBits)difference & magnitudeBits);
            std::memcpy(cells + row, &cell, sizeof cell);
        }
    };

    for (int sum = 0; sum <= 2 * last; ++sum) {
        // The band's rows on this anti-diagonal: first to last inside it, lowest to highest at most one step outside
        // it (|row - column| <= radius + 1).
        const int bandLowest = (sum - bandRadius) >> 1;
        const int bandHighest = (sum + bandRadius + 1) >> 1;
        const int bandFirst = (sum - bandRadius + 1) >> 1;
        const int bandLast = (sum + bandRadius) >> 1;
        if (bandLowest >= std::max(1, sum - last) && bandHighest <= std::min(last, sum - 1)) {
            // Away from the first row and column and from the grid's far sides, the cells just outside the band are
            // all unreachable. The one below is written first, in case it is the band's first cell; the one above
            // last, in case the step ran over it. Where there is none, the cell written is one no later
            // anti-diagonal reads.
            cells[bandLowest] = unreachable;
            fillInside(sum, bandFirst, bandLast);
            cells[bandLast + 1] = unreachable;
        } else {
            // Of those, the rows whose cells lie in the grid.
            const int lowest = std::max({0, sum - last, bandLowest});
            const int highest = std::min({last, sum, bandHighest});
            const int firstInside = std::max({1, sum - last, bandFirst});
            const int lastInside = std::min({last, sum - 1, bandLast});
            fillInside(sum, firstInside, lastInside);

            // The first row and the first column are running sums; the cells just outside the band cannot be
            // reached.
            const auto edge = [&](int row) {
                const int column = sum - row;
                return row == 0 ? in.firstRow[column] : column == 0 ? in.firstColumn[row] : unreachable;
            };
            for (int row = lowest; row < std::min(firstInside, highest + 1); ++row)
                cells[row] = edge(row);
            for (int row = std::max(lastInside + 1, firstInside); row <= highest; ++row)
                cells[row] = edge(row);
        }

        float* const filled = cells;
        cells = twoBefore;
        twoBefore = before;
        before = filled;
    }
    return before[last];
}

} // namespace

void OnsetMatcher::configure(int sampleRate)
{
    quickMatchLength = dsp::roundHalfUp(sampleRate * quickMatchSeconds);
    correlatedLength = dsp::roundHalfUp(sampleRate * correlatedSeconds);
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
    if (quickMatch) {
        const auto correlation = static_cast<float>(dsp::pearson(atMost(hit, quickMatchLength), reference));
        return {.strength = correlation,
                .method = MatchMethod::ShortCorrelation,
                .correlation = correlation,
                .byOnsets = true};
    }

    const auto compared = std::min(hit.size(), correlatedLength);
    return judge(correlator.crossCorrelate(atMost(hit, std::min(compared, wholeReferenceLength)),
                                           atMost(reference, compared), nearestPeak),
                 hit, reference);
}

MatchResult OnsetMatcher::judge(const CrossCorrelator::Peak& peak, std::span<const float> hit,
                                std::span<const float> reference) noexcept
{
    const bool weak = peak.strength < warpingThreshold;
    if (weak)
        if (const float similarity = warpSimilarity(hit, reference); similarity >= warpingThreshold)
            return {.strength = similarity,
                    .method = MatchMethod::Warping,
                    .correlation = peak.nearStrength,
                    .byOnsets = true};
    if (weak && peak.strength >= usableCorrelation)
        return {.strength = peak.strength,
                .method = MatchMethod::CrossCorrelation,
                .correlation = peak.nearStrength,
                .byOnsets = true};
    if (peak.strength >= usableCorrelation)
        return {peak.lag, peak.fraction, peak.strength, MatchMethod::CrossCorrelation, peak.nearStrength};
    return {.strength = peak.strength, .method = MatchMethod::NoMatch, .correlation = peak.nearStrength};
}

float OnsetMatcher::warpSimilarity(std::span<const float> hit, std::span<const float> reference) noexcept
{
    constexpr float costWeight = 5.0f;

    const auto length =
        static_cast<int>(std::min({hit.size(), reference.size(), static_cast<std::size_t>(warpLengthLimit)}));
    if (length == 0)
        return 0.0f;
    const int last = length - 1;

    WarpInputs in;
    std::copy_n(hit.begin(), length, in.hit.begin());
    std::fill(in.hit.begin() + length, in.hit.end(), 0.0f);
    for (int i = 0; i < length; ++i)
        in.reversed[i] = reference[last - i];
    std::fill(in.reversed.begin() + length, in.reversed.end(), 0.0f);
    float runningSum = 0.0f;
    for (int column = 0; column < length; ++column)
        in.firstRow[column] = runningSum += std::abs(hit[0] - reference[column]);
    in.firstColumn[0] = in.firstRow[0];
    for (int row = 1; row <= std::min(bandRadius + 1, last); ++row)
        in.firstColumn[row] = in.firstColumn[row - 1] + std::abs(hit[row] - reference[0]);

    const float cost = cheapestPathCost(in, last);
    return std::clamp(1.0f - costWeight * cost / static_cast<float>(length), 0.0f, 1.0f);
}

} // namespace bt6::detect
