#include "dsp/detect/spectral/StrokeBands.h"

#include <algorithm>
#include <cmath>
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

    Measure result;
    for (int band = 0; band < bandCount; ++band) {
        Tdf2Biquad filter{bands[band]};
        for (int i = settleFrom; i < beforeFrom; ++i)
            filter.tick(window[i]);
        for (int i = beforeFrom; i < afterTo; ++i) {
            const float y = filter.tick(window[i]);
            (i < onset ? result.before : result.after)[band] += y * y;
        }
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

} // namespace bt6::dsp
