#include "dsp/detect/spectral/StrokeBands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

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

/// The six bands side by side, two lanes spare.
using BandLanes = float __attribute__((vector_size(32)));
using BandBits = std::uint32_t __attribute__((vector_size(32)));
static_assert(sizeof(BandLanes) / sizeof(float) >= StrokeBands::bandCount);

struct LaneCoeffs {
    BandLanes b0{}, b1{}, b2{}, a1{}, a2{};
};

/// Each lane runs its band's filter with the steps of `Tdf2Biquad::tick` and sums its squares in the same order, so it
/// rounds as that band filtered alone would. One band after another, every sample of a band waited on the one
/// before; side by side, the six wait together. A candidate's bands take 2,646 samples at 44.1 kHz, in the block that
/// finds a hit, so this is also built for the wider instruction set.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
void filterSideBySide(const LaneCoeffs& coeffs, const float* samples, int settleFrom, int beforeFrom, int onset,
                      int afterTo, BandLanes& before, BandLanes& after) noexcept
{
    constexpr std::uint32_t exponent = 0x7f800000;
    constexpr BandBits exponentBits{exponent, exponent, exponent, exponent, exponent, exponent, exponent, exponent};
    BandLanes z1{}, z2{};
    // The settling samples, then those before the onset and those after it, each run with its own sum of squares or
    // none, so that no sample asks where it lies.
    const auto filter = [&]<bool sums>(int from, int to, BandLanes& squares) {
        for (int i = from; i < to; ++i) {
            const float x = samples[i];
            const BandLanes y = coeffs.b0 * x + z1;
            // `flushDenormal`, lane by lane; a cast between vectors of one size keeps the bits.
            const auto first = (BandBits)(coeffs.b1 * x - coeffs.a1 * y + z2);
            const auto second = (BandBits)(coeffs.b2 * x - coeffs.a2 * y);
            z1 = (BandLanes)(first & ~(BandBits)((first & exponentBits) == 0));
            z2 = (BandLanes)(second & ~(BandBits)((second & exponentBits) == 0));
            if constexpr (sums)
                squares += y * y;
        }
    };
    filter.template operator()<false>(settleFrom, beforeFrom, before);
    filter.template operator()<true>(beforeFrom, onset, before);
    filter.template operator()<true>(onset, afterTo, after);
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
}

StrokeBands::Measure StrokeBands::measure(std::span<const float> window, int onset, int span) const noexcept
{
    const int size = static_cast<int>(std::ssize(window));
    const int settleFrom = std::clamp(onset - 2 * span, 0, size);
    const int beforeFrom = std::clamp(onset - span, 0, size);
    const int afterTo = std::clamp(onset + span, 0, size);

    LaneCoeffs coeffs;
    for (int band = 0; band < bandCount; ++band) {
        coeffs.b0[band] = bands[band].b0;
        coeffs.b1[band] = bands[band].b1;
        coeffs.b2[band] = bands[band].b2;
        coeffs.a1[band] = bands[band].a1;
        coeffs.a2[band] = bands[band].a2;
    }
    BandLanes before{}, after{};
    filterSideBySide(coeffs, window.data(), settleFrom, beforeFrom, std::clamp(onset, beforeFrom, afterTo), afterTo,
                     before, after);

    Measure result;
    for (int band = 0; band < bandCount; ++band) {
        result.before[band] = before[band];
        result.after[band] = after[band];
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

    const float weight = strokes < plainMeanCount ? 1.0f / static_cast<float>(++strokes) : adaptation;
    for (int band = 0; band < bandCount; ++band)
        meanShare[band] += weight * (added[band] / total - meanShare[band]);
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
