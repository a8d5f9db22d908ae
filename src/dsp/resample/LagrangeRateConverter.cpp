/*
 * Splits each output's position by integer division into a whole input index and a phase, which
 * selects five weights. After configure, seek and process share two counters, the next output and
 * the input index where the caller's window starts, so the caller must drop exactly the returned
 * count.
 */
#include "dsp/resample/LagrangeRateConverter.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace bt6::dsp {

namespace {

constexpr std::int64_t maxTabledPhases = 8192;
constexpr int tapReach = 2;

LagrangeWeights weightsOfPhase(std::int64_t phase, std::int64_t phases) noexcept
{
    return lagrangeWeights(static_cast<double>(phase) / static_cast<double>(phases));
}

} // namespace

LagrangeWeights lagrangeWeights(double x) noexcept
{
    return {(x + 1) * x * (x - 1) * (x - 2) / 24, -(x + 2) * x * (x - 1) * (x - 2) / 6,
            (x + 2) * (x + 1) * (x - 1) * (x - 2) / 4, -(x + 2) * (x + 1) * x * (x - 2) / 6,
            (x + 2) * (x + 1) * x * (x - 1) / 24};
}

void LagrangeRateConverter::configure(int sourceRate, int targetRate)
{
    sourceRate = std::max(sourceRate, 1);
    targetRate = std::max(targetRate, 1);
    const int divisor = std::gcd(sourceRate, targetRate);
    step = sourceRate / divisor;
    phases = targetRate / divisor;

    weights.clear();
    // With more phases the table stays empty, which tells process to compute the weights for each
    // output.
    if (phases <= maxTabledPhases)
        for (std::int64_t phase = 0; phase < phases; ++phase)
            weights.push_back(weightsOfPhase(phase, phases));
    seek(0);
}

std::int64_t LagrangeRateConverter::seek(std::int64_t outputIndex) noexcept
{
    produced = outputIndex;
    released = firstInputNeeded();
    return released;
}

int LagrangeRateConverter::process(std::span<const float> window, std::span<float> output) noexcept
{
    for (float& sample : output) {
        const std::int64_t position = produced++ * step;
        const std::int64_t phase = position % phases;
        // From 48000 to 44100, output 10 lies at 1600 / 147: input 10, phase 130, first tap at
        // input 8. Negative indices at the stream's start are skipped.
        std::int64_t index = position / phases - tapReach - released;

        double sum = 0.0;
        for (const double weight : weights.empty() ? weightsOfPhase(phase, phases) : weights[phase]) {
            if (index >= 0 && index < std::ssize(window))
                sum += weight * window[index];
            ++index;
        }
        sample = static_cast<float>(sum);
    }
    // The next output sets the new start, so the count can exceed the window: at 10 to 1, one
    // output moves it from 0 to 8.
    const std::int64_t windowStart = std::exchange(released, firstInputNeeded());
    return static_cast<int>(released - windowStart);
}

std::int64_t LagrangeRateConverter::firstInputNeeded() const noexcept
{
    return std::max<std::int64_t>(produced * step / phases - tapReach, 0);
}

} // namespace bt6::dsp
