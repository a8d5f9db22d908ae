#include "dsp/detect/spectral/StrokeBands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>

namespace bt6::dsp {

namespace {

constexpr std::array<double, StrokeBands::bandCount> centreHz{60.0, 150.0, 400.0, 1000.0, 2500.0, 6300.0};
constexpr double bandQ = 1.0;
constexpr int plainMeanCount = 8;
constexpr float adaptation = 0.15f;
/// A band to which the strokes add a tenth of what they add to their main band is theirs too.
constexpr float ownShareOfMost = 0.1f;
/// Where a stick's attack lies, at 2.5 kHz.
constexpr int attackBand = 4;
/// The lowest band above a kick's and a low tom's fundamentals, at 400 Hz.
constexpr int firstUpperBand = 2;
/// A candidate this many times further from the lane's strokes than they lie from each other is unlike them.
constexpr float spreadLikeness = 80.0f;
/// The strokes whose likeness to the ones before them tells how alike the lane's strokes are.
constexpr int leastSpreadCount = 4;
/// A lane whose strokes add less than this share in the two lowest bands is not told by them.
constexpr float leastLowShare = 0.3f;
/// Keeps a band that a candidate adds nothing to from weighing without bound in `lowestBandShort`.
constexpr float lowShareFloor = 1e-3f;

/// The six bands side by side, two lanes spare.
using BandLanes = float __attribute__((vector_size(32)));
using BandBits = std::uint32_t __attribute__((vector_size(32)));
static_assert(sizeof(BandLanes) / sizeof(float) >= StrokeBands::bandCount);

struct LaneCoeffs {
    BandLanes b0{}, b1{}, b2{}, a1{}, a2{};
};

/// Where each part of a measure begins and ends, in the window.
struct SpanBounds {
    int settleFrom = 0;
    int beforeFrom = 0;
    int nearFrom = 0;
    int onset = 0;
    int nearTo = 0;
    int afterTo = 0;
};

struct BandSums {
    BandLanes before{}, after{}, beforeNear{}, afterNear{};
};

/// Each lane runs its band's filter with the steps of `Tdf2Biquad::tick` and sums its squares in the same order, so it
/// rounds as that band filtered alone would. One band after another, every sample of a band waited on the one
/// before; side by side, the six wait together. A candidate's bands take 2,646 samples at 44.1 kHz, in the block that
/// finds a hit, so this is also built for the wider instruction set.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
void filterSideBySide(const LaneCoeffs& coeffs, const float* samples, const SpanBounds& at, BandSums& sums) noexcept
{
    constexpr std::uint32_t exponent = 0x7f800000;
    constexpr BandBits exponentBits{exponent, exponent, exponent, exponent, exponent, exponent, exponent, exponent};
    BandLanes z1{}, z2{};
    // The settling samples, then those before the onset and those after it, each run with its own sums of squares or
    // none, so that no sample asks where it lies. The half of either span nearest the onset adds to a second sum.
    const auto filter = [&]<int sumCount>(int from, int to, BandLanes& squares, BandLanes& nearSquares) {
        for (int i = from; i < to; ++i) {
            const float x = samples[i];
            const BandLanes y = coeffs.b0 * x + z1;
            // `flushDenormal`, lane by lane; a cast between vectors of one size keeps the bits.
            const auto first = (BandBits)(coeffs.b1 * x - coeffs.a1 * y + z2);
            const auto second = (BandBits)(coeffs.b2 * x - coeffs.a2 * y);
            z1 = (BandLanes)(first & ~(BandBits)((first & exponentBits) == 0));
            z2 = (BandLanes)(second & ~(BandBits)((second & exponentBits) == 0));
            if constexpr (sumCount >= 1)
                squares += y * y;
            if constexpr (sumCount == 2)
                nearSquares += y * y;
        }
    };
    filter.template operator()<0>(at.settleFrom, at.beforeFrom, sums.before, sums.beforeNear);
    filter.template operator()<1>(at.beforeFrom, at.nearFrom, sums.before, sums.beforeNear);
    filter.template operator()<2>(at.nearFrom, at.onset, sums.before, sums.beforeNear);
    filter.template operator()<2>(at.onset, at.nearTo, sums.after, sums.afterNear);
    filter.template operator()<1>(at.nearTo, at.afterTo, sums.after, sums.afterNear);
}

/// What the candidate adds from band `firstBand` up, as a share of all that it adds; negative where it adds nothing.
float addedShareFrom(int firstBand, const std::array<float, StrokeBands::bandCount>& before,
                     const std::array<float, StrokeBands::bandCount>& after) noexcept
{
    float upper = 0.0f;
    float total = 0.0f;
    for (int band = 0; band < StrokeBands::bandCount; ++band) {
        const float added = std::max(after[band] - before[band], 0.0f);
        total += added;
        if (band >= firstBand)
            upper += added;
    }
    return total > 0.0f ? upper / total : -1.0f;
}

} // namespace

void StrokeBands::prepare(float sampleRate) noexcept
{
    for (int band = 0; band < bandCount; ++band)
        bands[band] = bandPassCoeffs(sampleRate, std::min(centreHz[band], maxFilterFreqShare * sampleRate), bandQ);
    reset();
}

void StrokeBands::reset() noexcept
{
    meanShare = {};
    strokes = 0;
    shapesKept = 0;
    nextShape = 0;
    unlikeness = 0.0f;
    unlikenessCount = 0;
}

StrokeBands::Measure StrokeBands::measure(std::span<const float> window, int onset, int span) const noexcept
{
    const int size = static_cast<int>(std::ssize(window));
    SpanBounds at;
    at.settleFrom = std::clamp(onset - 2 * span, 0, size);
    at.beforeFrom = std::clamp(onset - span, 0, size);
    at.afterTo = std::clamp(onset + span, 0, size);
    at.onset = std::clamp(onset, at.beforeFrom, at.afterTo);
    at.nearFrom = std::clamp(onset - span / 2, at.beforeFrom, at.onset);
    at.nearTo = std::clamp(onset + span / 2, at.onset, at.afterTo);

    LaneCoeffs coeffs;
    for (int band = 0; band < bandCount; ++band) {
        coeffs.b0[band] = bands[band].b0;
        coeffs.b1[band] = bands[band].b1;
        coeffs.b2[band] = bands[band].b2;
        coeffs.a1[band] = bands[band].a1;
        coeffs.a2[band] = bands[band].a2;
    }
    BandSums sums;
    filterSideBySide(coeffs, window.data(), at, sums);

    Measure result;
    for (int band = 0; band < bandCount; ++band) {
        result.before[band] = sums.before[band];
        result.after[band] = sums.after[band];
        result.beforeNear[band] = sums.beforeNear[band];
        result.afterNear[band] = sums.afterNear[band];
    }
    return result;
}

void StrokeBands::learn(const Measure& stroke) noexcept
{
    std::array<float, bandCount> added{};
    for (int band = 0; band < bandCount; ++band)
        added[band] = std::max(stroke.after[band] - stroke.before[band], 0.0f);
    const float total = std::accumulate(added.begin(), added.end(), 0.0f);
    if (!(total > 0.0f))
        return;

    if (const float alike = likeness(stroke); alike >= 0.0f) {
        const float spreadWeight =
            unlikenessCount < plainMeanCount ? 1.0f / static_cast<float>(++unlikenessCount) : adaptation;
        unlikeness += spreadWeight * (1.0f - alike - unlikeness);
    }
    const float weight = strokes < plainMeanCount ? 1.0f / static_cast<float>(++strokes) : adaptation;
    auto& shape = shapes[static_cast<std::size_t>(nextShape)];
    for (int band = 0; band < bandCount; ++band) {
        meanShare[band] += weight * (added[band] / total - meanShare[band]);
        shape[band] = added[band] / total;
    }
    nextShape = (nextShape + 1) % shapeCount;
    shapesKept = std::min(shapesKept + 1, shapeCount);
}

float StrokeBands::likeness(const Measure& candidate) const noexcept
{
    std::array<std::array<float, bandCount>, 2> adds{};
    bool addsAny = false;
    for (int band = 0; band < bandCount; ++band) {
        adds[0][band] = std::max(candidate.after[band] - candidate.before[band], 0.0f);
        adds[1][band] = std::max(candidate.afterNear[band] - candidate.beforeNear[band], 0.0f);
        addsAny = addsAny || adds[0][band] > 0.0f || adds[1][band] > 0.0f;
    }
    if (shapesKept == 0 || !addsAny)
        return -1.0f;
    float most = 0.0f;
    for (const auto& add : adds) {
        const float addNorm = std::sqrt(std::inner_product(add.begin(), add.end(), add.begin(), 0.0f));
        if (!(addNorm > 0.0f))
            continue;
        for (int kept = 0; kept < shapesKept; ++kept) {
            const auto& shape = shapes[static_cast<std::size_t>(kept)];
            const float shapeNorm = std::sqrt(std::inner_product(shape.begin(), shape.end(), shape.begin(), 0.0f));
            most =
                std::max(most, std::inner_product(add.begin(), add.end(), shape.begin(), 0.0f) / (addNorm * shapeNorm));
        }
    }
    return most;
}

float StrokeBands::likenessOfStroke() const noexcept
{
    if (unlikenessCount < leastSpreadCount || !addsLowDown())
        return -1.0f;
    return 1.0f - spreadLikeness * unlikeness;
}

bool StrokeBands::addsLowDown() const noexcept
{
    return strokes > 0 && meanShare[0] + meanShare[1] >= leastLowShare;
}

float StrokeBands::lowestBandShort(const Measure& candidate) const noexcept
{
    const auto lowRatio = [](float lowest, float next) {
        return std::log((lowest + lowShareFloor) / (next + lowShareFloor));
    };
    float leastShort = -1.0f;
    bool known = false;
    for (const auto& [before, after] :
         {std::pair{&candidate.before, &candidate.after}, std::pair{&candidate.beforeNear, &candidate.afterNear}}) {
        std::array<float, bandCount> added{};
        for (int band = 0; band < bandCount; ++band)
            added[band] = std::max((*after)[band] - (*before)[band], 0.0f);
        const float total = std::accumulate(added.begin(), added.end(), 0.0f);
        if (!(total > 0.0f))
            continue;
        const float ratio = lowRatio(added[0] / total, added[1] / total);
        for (int kept = 0; kept < shapesKept; ++kept) {
            const auto& shape = shapes[static_cast<std::size_t>(kept)];
            const float shortBy = std::max(lowRatio(shape[0], shape[1]) - ratio, 0.0f);
            leastShort = known ? std::min(leastShort, shortBy) : shortBy;
            known = true;
        }
    }
    return leastShort;
}

float StrokeBands::ownBandRise(const Measure& candidate) const noexcept
{
    if (strokes == 0)
        return -1.0f;
    const float most = std::ranges::max(meanShare);
    float rise = 0.0f;
    for (int band = 0; band < bandCount; ++band) {
        if (meanShare[band] < ownShareOfMost * most)
            continue;
        const float before = candidate.before[band];
        const float after = candidate.after[band];
        rise = std::max(rise, before > 0.0f  ? std::sqrt(after / before)
                              : after > 0.0f ? std::numeric_limits<float>::infinity()
                                             : 1.0f);
    }
    return rise;
}

float StrokeBands::upperShare(const Measure& candidate) const noexcept
{
    const float laneShare = std::accumulate(meanShare.begin() + firstUpperBand, meanShare.end(), 0.0f);
    const float share = std::max(addedShareFrom(firstUpperBand, candidate.before, candidate.after),
                                 addedShareFrom(firstUpperBand, candidate.beforeNear, candidate.afterNear));
    if (strokes == 0 || !(laneShare > 0.0f) || share < 0.0f)
        return -1.0f;
    return share / laneShare;
}

float StrokeBands::stickShare(const Measure& candidate) const noexcept
{
    const float laneShare = std::accumulate(meanShare.begin() + attackBand, meanShare.end(), 0.0f);
    const float share = std::max(addedShareFrom(attackBand, candidate.before, candidate.after),
                                 addedShareFrom(attackBand, candidate.beforeNear, candidate.afterNear));
    if (!struckWithStick() || !(laneShare > 0.0f) || share < 0.0f)
        return -1.0f;
    return share / laneShare;
}

float StrokeBands::laneUpperShare() const noexcept
{
    return strokes > 0 ? std::accumulate(meanShare.begin() + firstUpperBand, meanShare.end(), 0.0f) : -1.0f;
}

bool StrokeBands::struckWithStick() const noexcept
{
    // A kick's beater adds next to nothing there; a stick adds at least this share of what it adds where it adds most.
    constexpr float stickShareOfMost = 0.02f;
    return strokes > 0 && meanShare[attackBand] >= stickShareOfMost * std::ranges::max(meanShare);
}

bool StrokeBands::risesAsStroke(const Measure& candidate) const noexcept
{
    constexpr int firstBodyBand = 2;
    constexpr int lastBodyBand = 3;
    constexpr float attackRise = 2.0f;

    if (!struckWithStick())
        return false;

    const auto rise = [&](int band) {
        const float before = candidate.before[static_cast<std::size_t>(band)];
        const float after = candidate.after[static_cast<std::size_t>(band)];
        return before > 0.0f ? after / before : after > 0.0f ? std::numeric_limits<float>::infinity() : 1.0f;
    };
    float lowRise = 0.0f;
    for (int band = 0; band < firstBodyBand; ++band)
        lowRise = std::max(lowRise, rise(band));
    float bodyRise = 0.0f;
    for (int band = firstBodyBand; band <= lastBodyBand; ++band)
        bodyRise = std::max(bodyRise, rise(band));
    return rise(attackBand) >= attackRise && bodyRise >= lowRise;
}

} // namespace bt6::dsp
