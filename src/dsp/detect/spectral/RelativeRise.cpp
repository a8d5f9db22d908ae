#include "dsp/detect/spectral/RelativeRise.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bt6::dsp {

namespace {

/// A band that holds less of the frame's energy than this, now and before, holds only noise.
constexpr float leastShareOfEnergy = 1e-4f;
/// 20 dB: a band that holds this share of the energy of the lane's loudest band is one of its own.
constexpr float ownShareOfLoudest = 0.01f;
/// A band rising out of nothing says no more than that it rose.
constexpr float mostRiseDb = 24.0f;
constexpr float mostFallDb = -12.0f;

float energyOf(const std::array<float, 9>& bands) noexcept
{
    return std::accumulate(bands.begin(), bands.end(), 0.0f);
}

} // namespace

void RelativeRise::restart() noexcept
{
    history = {};
    frameCount = 0;
}

void RelativeRise::reset() noexcept
{
    restart();
    strokeShare = {};
    strokes = 0;
}

void RelativeRise::learnStroke() noexcept
{
    constexpr int plainMeanCount = 8;
    constexpr float adaptation = 0.15f;

    const Bands& stroke = *std::ranges::max_element(history, {}, energyOf);
    const float total = energyOf(stroke);
    if (!(total > 0.0f))
        return;
    const float weight = strokes < plainMeanCount ? 1.0f / static_cast<float>(++strokes) : adaptation;
    for (int band = 0; band < bandCount; ++band)
        strokeShare[band] += weight * (stroke[band] / total - strokeShare[band]);
}

bool RelativeRise::isOwnBand(int band) const noexcept
{
    return strokes == 0 || strokeShare[band] >= ownShareOfLoudest * std::ranges::max(strokeShare);
}

const RelativeRise::Bands& RelativeRise::framesAgo(int frames) const noexcept
{
    const auto size = static_cast<std::int64_t>(history.size());
    return history[static_cast<std::size_t>(((frameCount - frames) % size + size) % size)];
}

float RelativeRise::push(std::span<const float> magnitudes) noexcept
{
    // Octaves from the first bin above 0 Hz: bins 1, 2-3, 4-7 and so on.
    Bands now{};
    const auto bins = static_cast<int>(std::ssize(magnitudes));
    for (int band = 0, first = 1; band < bandCount && first < bins; ++band, first *= 2)
        for (int bin = first; bin < std::min(2 * first, bins); ++bin)
            now[band] += magnitudes[bin] * magnitudes[bin];

    ++frameCount;
    history[static_cast<std::size_t>(frameCount % static_cast<std::int64_t>(history.size()))] = now;
    const Bands& before = framesAgo(framesApart);
    const Bands& earlier = framesAgo(2 * framesApart);

    const float total = std::max(energyOf(now), energyOf(before));
    if (!(total > 0.0f))
        return 0.0f;
    std::array<float, bandCount> rises{};
    int counted = 0;
    for (int band = 0; band < bandCount; ++band) {
        if (std::max(now[band], before[band]) < leastShareOfEnergy * total || !isOwnBand(band))
            continue;
        const float decay = earlier[band] > 0.0f ? std::min(1.0f, before[band] / earlier[band]) : 1.0f;
        const float expected = before[band] * decay;
        const float riseDb = expected > 0.0f ? 10.0f * std::log10(now[band] / expected) : mostRiseDb;
        rises[static_cast<std::size_t>(counted++)] = std::clamp(riseDb, mostFallDb, mostRiseDb);
    }
    if (counted == 0)
        return 0.0f;
    const auto median = rises.begin() + counted / 2;
    std::nth_element(rises.begin(), median, rises.begin() + counted);
    return *median;
}

} // namespace bt6::dsp
