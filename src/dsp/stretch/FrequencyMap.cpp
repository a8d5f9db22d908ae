/*
 * Works out for each output band the fractional input band to read and the local slope of that
 * relation. Following peaks means smoothing the energy, collecting the runs that rise above the
 * smooth curve, and filling the points from the bottom up: one shift below the first peak, bridges
 * between neighbours, one shift above the last. `resize` has to come first, with as many bands as
 * the energy has.
 */
#include "dsp/stretch/FrequencyMap.h"

#include <algorithm>
#include <cmath>
#include <ranges>

namespace bt6::dsp {

void FrequencyMap::resize(std::size_t bands)
{
    points.resize(bands);
    smoothedEnergy.resize(bands);
    // At least one band separates two peaks, so five bands hold at most three, and adding peaks
    // later does not allocate.
    peaks.reserve((bands + 1) / 2);
}

void FrequencyMap::makeIdentity() noexcept
{
    shiftBands(0, points.size(), 0.0f);
}

void FrequencyMap::followPeaks(std::span<const float> energy, float smoothingBins, float freqMultiplier) noexcept
{
    smooth(energy, smoothingBins);
    findPeaks(energy, freqMultiplier);
    // Silence has no band above its average and ends here.
    if (peaks.empty()) {
        makeIdentity();
        return;
    }
    shiftBands(0, bandAt(std::ceil(peaks.front().outputBin)), peaks.front().shift());
    for (std::size_t i = 1; i < peaks.size(); ++i)
        bridgeGap(peaks[i - 1], peaks[i]);
    shiftBands(bandAt(peaks.back().outputBin), points.size(), peaks.back().shift());
}

void FrequencyMap::smooth(std::span<const float> energy, float smoothingBins) noexcept
{
    std::ranges::copy(energy, smoothedEnergy.begin());
    const float slew = 1.0f / (smoothingBins * 0.5f + 1.0f);
    float average = 0.0f;
    const auto follow = [&](float& value) { value = average += (value - average) * slew; };
    // A running average lags in the direction it travels, so it goes both down and up. With
    // `smoothingBins` 4 each step covers a third of the remaining difference.
    for (int sweep = 0; sweep < 2; ++sweep) {
        std::ranges::for_each(smoothedEnergy | std::views::reverse, follow);
        std::ranges::for_each(smoothedEnergy, follow);
    }
}

// A band's centre lies half a band above its index: a peak at 10 with multiplier 2 lands on 10.5 *
// 2 - 0.5 = 20.5.
void FrequencyMap::findPeaks(std::span<const float> energy, float freqMultiplier) noexcept
{
    // Through the frequency in cycles per sample, which the multiplier scales.
    const auto fftSize = static_cast<float>(2 * energy.size());
    peaks.clear();
    for (std::size_t band = 0; band < energy.size(); ++band) {
        float weightedBands = 0.0f, total = 0.0f;
        // Moves the outer loop's counter; the band that ends the run is not above the average, so
        // skipping it loses nothing.
        for (; band < energy.size() && energy[band] > smoothedEnergy[band]; ++band) {
            weightedBands += static_cast<float>(band) * energy[band];
            total += energy[band];
        }
        // An empty run divides 0 by 0, and the test discards that result.
        if (const float centre = weightedBands / total; total > 0.0f && std::isfinite(centre))
            peaks.push_back({centre, (centre + 0.5f) / fftSize * freqMultiplier * fftSize - 0.5f});
    }
}

void FrequencyMap::shiftBands(std::size_t begin, std::size_t end, float shift) noexcept
{
    for (std::size_t band = begin; band < end; ++band)
        points[band] = {static_cast<float>(band) + shift, 1.0f};
}

void FrequencyMap::bridgeGap(const Peak& lower, const Peak& upper) noexcept
{
    // A smooth step from one shift to the other, flat at both peaks.
    const float width = upper.outputBin - lower.outputBin;
    const float change = upper.shift() - lower.shift();
    const std::size_t end = bandAt(std::ceil(upper.outputBin));
    // Peaks that land on the same spot leave no bands here, so a zero `width` is never divided by.
    for (std::size_t band = bandAt(std::ceil(lower.outputBin)); band < end; ++band) {
        const float x = (static_cast<float>(band) - lower.outputBin) / width;
        // The second value is the derivative of the first. Halfway between shifts -2 and -4 over
        // 10 bands, the shift is -3 and the gradient 1 - 0.2 * 1.5 = 0.7.
        points[band] = {static_cast<float>(band) + lower.shift() + change * x * x * (3.0f - 2.0f * x),
                        1.0f + change / width * 6.0f * x * (1.0f - x)};
    }
}

std::size_t FrequencyMap::bandAt(float position) const noexcept
{
    // May return the number of bands, which serves as a loop's end but not as an index.
    return static_cast<std::size_t>(std::clamp(position, 0.0f, static_cast<float>(points.size())));
}

} // namespace bt6::dsp
