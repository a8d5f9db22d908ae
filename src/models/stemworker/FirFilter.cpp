/*
 * Designs a windowed-sinc low-pass and applies it as a direct convolution, block by block.
 * `prepare` sizes the buffers and must come before `process`, whose `count` may not exceed
 * `maxBlock`. Between blocks the last `memory` samples stay at the front of `history`, and
 * `trailingZeros` tells when they are all zero.
 */
#include "models/stemworker/FirFilter.h"

#include "dsp/resample/WindowedSinc.h"
#include "models/Stems.h"
#include "models/kernels/Lanes.h"

#include <algorithm>
#include <numbers>
#include <numeric>

namespace bt6::kitsense {

std::vector<float> designAntiAliasFilter(double hostRate)
{
    constexpr double cutoffHz = 20000.0;
    constexpr double kaiserBeta = 7.5;
    constexpr double hzPerTap = 500.0;
    if (hostRate < modelRate || !needsResampling(hostRate))
        return {};

    // At 48 kHz this gives 96 / 2 = 48, hence 97 taps and a delay of 48 samples.
    const int half = static_cast<int>(std::ceil(hostRate / hzPerTap)) / 2;
    const double cutoff = 2.0 * cutoffHz / hostRate;
    std::vector<double> taps;
    for (int i = -half; i <= half; ++i) {
        const double x = std::numbers::pi * i;
        const double edge = static_cast<double>(i) / half;
        // At the centre `sin(cutoff * x) / x` would divide by zero, so its limit is used.
        taps.push_back((i == 0 ? cutoff : std::sin(cutoff * x) / x) *
                       dsp::besselI0(kaiserBeta * std::sqrt(1.0 - edge * edge)));
    }

    // Dividing by the sum gives unity gain at 0 Hz and also absorbs the window's own scale.
    const double gain = std::accumulate(taps.begin(), taps.end(), 0.0);
    std::vector<float> coefficients;
    for (const double tap : taps)
        coefficients.push_back(static_cast<float>(tap / gain));
    return coefficients;
}

void FirFilter::prepare(std::vector<float> filterCoefficients, int maxBlock)
{
    coefficients = filterCoefficients.empty() ? std::vector{1.0f} : std::move(filterCoefficients);
    memory = static_cast<int>(coefficients.size()) - 1;
    history.resize(memory + maxBlock);
    sums.resize(maxBlock);
    reset();
}

void FirFilter::reset() noexcept
{
    std::ranges::fill(history, 0.0f);
    trailingZeros = memory;
}

void FirFilter::process(const float* input, float* output, int count) noexcept
{
    float* block = history.data() + memory;
    if (input != nullptr)
        std::copy_n(input, count, block);
    else
        std::fill_n(block, count, 0.0f);

    int zeros = 0;
    while (zeros < count && block[count - 1 - zeros] == 0.0f)
        ++zeros;

    // Skipping needs a silent block and a silent history. With a memory of 96 and blocks of 64
    // after sound, two silent blocks are still convolved, counting 64 and then 96 zeros; the third
    // is skipped.
    if (zeros == count && trailingZeros == memory) {
        std::fill_n(output, count, 0.0f);
        ++skippedBlockCount;
    } else {
        lanes::runWidest([&] { convolve(output, count); });
    }

    trailingZeros = std::min(zeros == count ? trailingZeros + count : zeros, memory);
    // Moves the newest `memory` samples to the front; the next block overwrites what lies behind
    // them.
    std::shift_left(history.begin(), history.begin() + memory + count, count);
}

void FirFilter::convolve(float* output, int count) noexcept
{
    // Sums are kept in double and written out last. The input was copied into `history` earlier,
    // so input and output may be the same buffer.
    std::fill_n(sums.begin(), count, 0.0);
    for (int tap = 0; tap <= memory; ++tap) {
        const double coefficient = coefficients[tap];
        const float* samples = &history[memory - tap];
        for (int i = 0; i < count; ++i)
            sums[i] += coefficient * samples[i];
    }
    std::copy_n(sums.begin(), count, output);
}

} // namespace bt6::kitsense
