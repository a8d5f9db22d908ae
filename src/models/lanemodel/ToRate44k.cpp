/*
 * Resamples by evaluating a windowed sinc at fractional input positions. `process` appends a block
 * to each channel's history, makes the outputs whose 49 taps are all there, then drops input that
 * is no longer needed. `readPosition` is the next output's place in the history and carries over
 * between blocks, so the output runs on without a seam. The coefficients are tabulated at
 * construction and interpolated between phases.
 */
#include "models/lanemodel/ToRate44k.h"

#include "dsp/resample/WindowedSinc.h"
#include "models/Stems.h"
#include "models/kernels/Lanes.h"

#include <algorithm>
#include <numbers>
#include <numeric>

namespace bt6::kitsense {

namespace {

constexpr int historySlack = 112;
constexpr int outputSlack = 16;
constexpr double kaiserBeta = 8.0;

} // namespace

ToRate44k::ToRate44k(double hostRate, int blockSize, int channelCount)
    : active(hostRate > 0.0 && needsResampling(hostRate)), ratio(active ? hostRate / modelRate : 1.0),
      maxBlock(std::max(blockSize, 1)), outputPointers(channelCount)
{
    if (!active)
        return;
    buildCoefficients();
    histories.assign(channelCount, std::vector<float>(maxBlock + historySlack));
    converted.assign(channelCount, std::vector<float>(framesAtModelRate(maxBlock, hostRate) + outputSlack));
    for (int channel = 0; channel < channelCount; ++channel)
        outputPointers[channel] = converted[channel].data();
}

void ToRate44k::buildCoefficients()
{
    // At 48 kHz the ratio is about 1.088, so the cutoff drops to about 0.919 to keep out what 44.1
    // kHz cannot carry; at lower host rates it stays 1.
    const double cutoff = std::min(1.0, 1.0 / ratio);
    for (int phase = 0; phase <= phases; ++phase) {
        std::array<double, taps> row{};
        for (int tap = 0; tap < taps; ++tap) {
            const double distance = tap - centreTap - static_cast<double>(phase) / phases;
            const double edge = distance / (centreTap + 1);
            const double x = std::numbers::pi * distance * cutoff;
            if (std::abs(edge) < 1.0)
                row[tap] =
                    (x == 0.0 ? 1.0 : std::sin(x) / x) * dsp::besselI0(kaiserBeta * std::sqrt(1.0 - edge * edge));
        }
        // Each row is scaled to sum to 1, so a constant input keeps its level at any phase.
        const double gain = std::accumulate(row.begin(), row.end(), 0.0);
        for (const double tap : row)
            coefficients.push_back(static_cast<float>(tap / gain));
    }
}

void ToRate44k::reset() noexcept
{
    // The histories need no clearing, as samples from `pending` on are not read.
    pending = 0;
    readPosition = centreTap;
}

std::int64_t ToRate44k::hostSampleOf(std::int64_t outputSample) const noexcept
{
    // Output 0 lies on input sample 24, the first with all its earlier taps; at 48 kHz output 882
    // lies on 960 + 24 = 984.
    return active ? std::llround(static_cast<double>(outputSample) * ratio + centreTap) : outputSample;
}

int ToRate44k::process(const float* const* inputs, int count) noexcept
{
    if (count <= 0 || count > maxBlock || pending + count > maxBlock + historySlack)
        return 0;
    if (!active) {
        std::copy_n(inputs, outputPointers.size(), outputPointers.begin());
        return count;
    }

    for (auto& history : histories)
        std::copy_n(*inputs++, count, &history[pending]);
    pending += count;

    int made = 0;
    lanes::runWidest([&] {
        for (; made < std::ssize(converted.front()) && readPosition + made * ratio < pending - centreTap; ++made)
            interpolateAt(readPosition + made * ratio, made);
    });
    readPosition += made * ratio;
    dropConsumedInput();
    return made;
}

void ToRate44k::interpolateAt(double position, int outputIndex) noexcept
{
    const auto centre = static_cast<int>(position);
    // Position 30.26 gives centre 30 and phase 16.64, hence row 16 and 0.64 of the way to row 17.
    // The extra row for phase 64 keeps that next row in range.
    const double phase = (position - centre) * phases;
    const auto row = static_cast<int>(phase);
    const auto between = static_cast<float>(phase - row);

    std::array<float, taps> weights;
    const float* below = &coefficients[row * taps];
    for (int tap = 0; tap < taps; ++tap)
        weights[tap] = below[tap] + (below[taps + tap] - below[tap]) * between;

    for (std::size_t channel = 0; channel < histories.size(); ++channel)
        converted[channel][outputIndex] = lanes::dot(weights.data(), &histories[channel][centre - centreTap], taps);
}

void ToRate44k::dropConsumedInput() noexcept
{
    // Keeps the 24 samples before the next centre and one to spare, so the taps never start before
    // the history.
    const int consumed = std::clamp(static_cast<int>(readPosition) - centreTap - 1, 0, pending);
    for (auto& history : histories)
        std::shift_left(history.begin(), history.begin() + pending, consumed);
    pending -= consumed;
    readPosition -= consumed;
}

} // namespace bt6::kitsense
