#include "dsp/detect/align/CrossCorrelator.h"

#include "dsp/detect/OnsetSearch.h"
#include "dsp/math/ConjugateProduct.h"
#include "dsp/math/Levels.h"
#include "dsp/math/Rounding.h"
#include "dsp/math/ShiftedDots.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numeric>

namespace bt6::detect {

namespace {

/// Signals are cut at the largest transform; shorter ones than the smallest are not worth a plan of their own.
constexpr unsigned smallestFftOrder = 8;
constexpr unsigned largestFftOrder = 14;
constexpr double narrowRangeAtReferenceRate = 96.0;
constexpr double wideRangeSeconds = 0.0125;
/// The attack that the polarities are told apart by, and how far its lags reach: half a cycle of anything under about
/// 650 Hz lies further out, so a body cannot line up with the hit turned over.
constexpr double attackSeconds = 0.003;
constexpr double attackLagSeconds = 0.00075;
constexpr std::size_t largestLag = 4096;

constexpr double leastNorm = 1e-6;

} // namespace

void CrossCorrelator::configure(int sampleRate)
{
    narrowRange = dsp::roundHalfUp(sampleRate * narrowRangeAtReferenceRate / dsp::referenceRate);
    wideRange = dsp::roundHalfUp(sampleRate * wideRangeSeconds);
    attackLength = dsp::roundHalfUp(sampleRate * attackSeconds);
    attackRange = dsp::roundHalfUp(sampleRate * attackLagSeconds);
    hitFft.init(smallestFftOrder, largestFftOrder);
    referenceFft = hitFft;
    hitWritten = 0;
    referenceWritten = 0;
}

CrossCorrelator::Peak CrossCorrelator::crossCorrelate(std::span<const float> hit, std::span<const float> reference,
                                                      bool nearestPeak) noexcept
{
    held = {};
    if (hit.empty() || reference.empty())
        return {};

    const int reach = static_cast<int>(std::min({hit.size() / 2, reference.size() / 2, largestLag}));
    const double norm = std::sqrt(transformBoth(hit, reference, reach));
    // The Nyquist band is the signals' own too: without it the correlation would depend on the transform's size.
    dsp::multiplyByConjugate(hitFft.frequencyBuffer(), referenceFft.frequencyBuffer());
    hitFft.inverseInto(referenceFft.frequencyBufferAsSamples());

    held = {.valid = true, .nearestPeak = nearestPeak, .reach = reach, .norm = norm};
    measureAttacks(std::min(hit.size(), hitFft.timeBuffer().size()),
                   std::min(reference.size(), referenceFft.timeBuffer().size()));
    return peakOf(false);
}

CrossCorrelator::Peak CrossCorrelator::peakOf(bool negated) const noexcept
{
    const int narrow = std::min(narrowRange, held.reach);
    const int wide = std::min(wideRange, held.reach);
    int lag = highestLag(narrow, negated);
    // A higher peak further out is the same sound a cycle or more away: going there would start the replacement that
    // much off its transient. Only the peak that the narrow range cuts off is followed to its top.
    if (held.nearestPeak && narrow < wide && std::abs(lag) == narrow)
        lag = peakTopFrom(lag, wide, negated);

    const float attacks = negated ? held.negatedAttackAlike : held.attackAlike;
    const float value = valueAt(lag, negated);
    if (!(value > 0.0f))
        return {.nearStrength = attacks};
    const auto strengthOf = [norm = held.norm](float correlation) {
        return norm > leastNorm ? static_cast<float>(std::min(correlation / norm, 1.0)) : 0.0f;
    };
    return {lag, fractionAt(lag, negated), strengthOf(value), attacks};
}

/// The attacks are compared at every lag within `attackRange`, each run of `attackLength` starting where the later of
/// the two starts and scaled by the energies of the two runs, so that each polarity is judged at its own best lag.
/// On either side of lag 0 one signal's run starts at its first sample at every lag, while the other's moves on a
/// sample a lag: the runs of up to eight lags of one length are measured side by side, and the lags then judged in
/// order.
void CrossCorrelator::measureAttacks(std::size_t hitLength, std::size_t referenceLength) noexcept
{
    const float* hit = hitFft.timeBuffer().data();
    const float* reference = referenceFft.timeBuffer().data();
    const int range = std::min(attackRange, held.reach);
    const auto lengthAt = [&](int lag) {
        return std::min({attackLength, static_cast<int>(hitLength) - std::max(lag, 0),
                         static_cast<int>(referenceLength) - std::max(-lag, 0)});
    };
    double highest = 0.0;
    double lowest = 0.0;
    for (int lag = -range; lag <= range;) {
        const int length = lengthAt(lag);
        const bool hitMoves = lag >= 0;
        int count = 1;
        while (count < static_cast<int>(dsp::shiftedDotLanes) && lag + count <= range &&
               (lag + count >= 0) == hitMoves && lengthAt(lag + count) == length)
            ++count;
        if (length > 0) {
            // Lane j holds the run that starts j samples into the moving signal: lag + j after lag 0, the lag
            // -(nearest + j) before it.
            const int nearest = hitMoves ? lag : -(lag + count - 1);
            const float* moving = hitMoves ? hit + nearest : reference + nearest;
            const float* still = hitMoves ? reference : hit;
            std::array<double, dsp::shiftedDotLanes> movingEnergies, products;
            const auto lanes = std::span(movingEnergies).first(static_cast<std::size_t>(count));
            dsp::shiftedDots(moving, moving, length, dsp::Shifted::both, lanes);
            dsp::shiftedDots(hitMoves ? moving : still, hitMoves ? still : moving, length,
                             hitMoves ? dsp::Shifted::first : dsp::Shifted::second,
                             std::span(products).first(static_cast<std::size_t>(count)));
            const double stillEnergy = std::transform_reduce(still, still + length, still, 0.0);
            for (int each = 0; each < count; ++each) {
                const auto lane = static_cast<std::size_t>(hitMoves ? each : count - 1 - each);
                const double hitEnergy = hitMoves ? movingEnergies[lane] : stillEnergy;
                const double referenceEnergy = hitMoves ? stillEnergy : movingEnergies[lane];
                const double norm = std::sqrt(hitEnergy * referenceEnergy);
                if (!(norm > leastNorm))
                    continue;
                const double alike = products[lane] / norm;
                highest = std::max(highest, alike);
                lowest = std::min(lowest, alike);
            }
        }
        lag += count;
    }
    held.attackAlike = static_cast<float>(std::min(highest, 1.0));
    held.negatedAttackAlike = static_cast<float>(std::min(-lowest, 1.0));
}

/// The smallest transform in which the correlation at every lag that the peak search reads is the signals' own, with
/// nothing wrapped around onto it: a lag up to `lags` either way needs the longer signal and that many more points.
/// Signals too long for that are correlated in the largest, as far as it holds them.
std::size_t CrossCorrelator::transformSize(std::size_t longest, int reach) const noexcept
{
    // fractionAt reads one lag past the furthest that the search may reach.
    const auto lags = static_cast<std::size_t>(std::min(std::max(narrowRange, wideRange), reach) + 1);
    return std::clamp(std::bit_ceil(longest + lags), hitFft.smallestSize(), hitFft.largestSize());
}

/// Each signal is cut at the largest transform's size and loses its mean, and the rest of its frame is zero. Nothing
/// but this writes the time buffers, so only what earlier signals wrote past this one's end is cleared; what lies past
/// a smaller frame is cleared when a frame first covers it.
double CrossCorrelator::transformBoth(std::span<const float> hit, std::span<const float> reference, int reach) noexcept
{
    hit = hit.first(std::min(hit.size(), hitFft.largestSize()));
    reference = reference.first(std::min(reference.size(), referenceFft.largestSize()));
    const std::size_t points = transformSize(std::max(hit.size(), reference.size()), reach);
    hitFft.resize(points);
    referenceFft.resize(points);

    const auto sums = dsp::sumsSideBySide(hit, reference);
    const auto withoutMean = [](std::span<const float> signal, double sum, std::span<float> frame,
                                std::size_t& written) {
        const auto mean = static_cast<float>(sum / static_cast<double>(signal.size()));
        std::ranges::transform(signal, frame.begin(), [mean](float sample) { return sample - mean; });
        const std::size_t dirtyEnd = std::min(written, frame.size());
        if (dirtyEnd > signal.size())
            std::ranges::fill(frame.subspan(signal.size(), dirtyEnd - signal.size()), 0.0f);
        written = written > frame.size() ? written : signal.size();
        return frame.first(signal.size());
    };
    const auto energies =
        dsp::sumsOfSquaresSideBySide(withoutMean(hit, sums[0], hitFft.timeBuffer(), hitWritten),
                                     withoutMean(reference, sums[1], referenceFft.timeBuffer(), referenceWritten));
    hitFft.forwardInPlace();
    referenceFft.forwardInPlace();
    return energies[0] * energies[1];
}

/// Lag 0 unless some value is above 0. Positive lags win ties.
int CrossCorrelator::highestLag(int range, bool negated) const noexcept
{
    int best = 0;
    float highest = 0.0f;
    for (int step = 0; step <= 2 * range; ++step) {
        const int lag = step <= range ? step : step - 2 * range - 1;
        if (const float value = valueAt(lag, negated); value > highest) {
            highest = value;
            best = lag;
        }
    }
    return best;
}

int CrossCorrelator::peakTopFrom(int lag, int range, bool negated) const noexcept
{
    const int outwards = lag < 0 ? -1 : 1;
    while (std::abs(lag + outwards) <= range && valueAt(lag + outwards, negated) > valueAt(lag, negated))
        lag += outwards;
    return lag;
}

/// The vertex of the parabola through the lag and its neighbours.
float CrossCorrelator::fractionAt(int lag, bool negated) const noexcept
{
    constexpr float leastCurvature = 1e-12f;
    const float before = valueAt(lag - 1, negated);
    const float after = valueAt(lag + 1, negated);
    const float curvature = before - 2.0f * valueAt(lag, negated) + after;
    return std::abs(curvature) > leastCurvature ? std::clamp(0.5f * (before - after) / curvature, -0.5f, 0.5f) : 0.0f;
}

} // namespace bt6::detect
