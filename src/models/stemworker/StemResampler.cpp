/*
 * Converts the sample rate of stereo pairs by weighting the newest 200 input frames with a
 * windowed sinc read from a shared table. Both public processing calls go through process, which
 * advances a fractional phase by step, pushes one input frame into the rings for each whole unit
 * of phase, and then takes a dot product per channel. skipAll followed by remember reaches the
 * same state without output. Phases and rings carry over, so each block continues where the last
 * one ended.
 */
#include "models/stemworker/StemResampler.h"

#include "models/kernels/Lanes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bt6::kitsense {

namespace {

constexpr int entriesPerFrame = 100;
constexpr int entriesPerCrossing = 99;
constexpr int lastEntry = 9900;

/// One side of a Hann-windowed sinc.
const float* kernelTable()
{
    static const auto table = [] {
        // The two extra entries cover the farthest lookup: at a distance of 1.0 the last tap
        // starts at 100 + 99 * 100 = 10000, and interpolation also reads 10001. What lies past
        // entry 9900 stays zero.
        std::vector<float> entries(StemResampler::delayFrames * entriesPerFrame + 2);
        entries[0] = 1.0f;
        for (int i = 1; i <= lastEntry; ++i) {
            const double x = std::numbers::pi * i / entriesPerCrossing;
            entries[i] = static_cast<float>(std::sin(x) / x * 0.5 * (1.0 + std::cos(std::numbers::pi * i / lastEntry)));
        }
        return entries;
    }();
    return table.data();
}

} // namespace

StemResampler::StemResampler(int pairCount) : kernel(kernelTable()), pairs(pairCount) {}

void StemResampler::reset() noexcept
{
    std::ranges::fill(pairs, Pair{});
}

bool StemResampler::pairsInStep() const noexcept
{
    return std::ranges::all_of(pairs, [this](const Pair& pair) { return pair.phase == pairs.front().phase; });
}

int StemResampler::processAll(double step, const float* const* inputs, float* const* outputs, int count) noexcept
{
    return process(pairs, step, inputs, outputs, count);
}

int StemResampler::processPair(int pair, double step, const float* const* inputs, float* const* outputs,
                               int count) noexcept
{
    // Pair 3, for instance, uses channels 6 and 7. Only this pair's phase moves, so the pairs may
    // fall out of step, while processAll takes its phase from the first pair alone.
    return process({&pairs[pair], 1}, step, inputs + 2 * pair, outputs + 2 * pair, count);
}

int StemResampler::skipAll(double step, int count) noexcept
{
    double phase = pairs.front().phase;
    int consumed = 0;
    // Repeats the additions of process one by one instead of multiplying, so that rounding falls
    // the same way and both the count and the phase match it exactly.
    for (int frame = 0; frame < count; ++frame, phase += step)
        for (; phase >= 1.0; phase -= 1.0)
            ++consumed;

    // The rings hold no more than the frames that `remember` is handed, and only their order counts.
    for (Pair& pair : pairs)
        pair.phase = phase;
    return consumed;
}

void StemResampler::remember(const float* const* inputs, int frames) noexcept
{
    for (std::size_t p = 0; p < pairs.size(); ++p)
        for (int frame = 0; frame < frames; ++frame)
            pairs[p].push(inputs[2 * p][frame], inputs[2 * p + 1][frame]);
}

void StemResampler::Pair::push(float left, float right) noexcept
{
    rings[0][writePosition] = rings[0][writePosition + taps] = left;
    rings[1][writePosition] = rings[1][writePosition + taps] = right;
    writePosition = (writePosition + 1) % taps;
    silenceRun = left == 0.0f && right == 0.0f ? std::min(silenceRun + 1, taps) : 0;
}

/// The output lies `phase` of a frame after the last of the older half of the taps.
void StemResampler::computeWeights(double phase) noexcept
{
    const auto fillSide = [this](double nearestDistance, float* weight, int direction) {
        const auto position = static_cast<float>(nearestDistance) * entriesPerFrame;
        const float* entry = kernel + static_cast<int>(position);
        const float fraction = position - std::floor(position);
        for (int tap = 0; tap < delayFrames; ++tap) {
            // With a phase of 0.25, weight 99 comes from entry 25 and weight 98 from entry 125,
            // while on the newer side weight 100 comes from entry 75.
            const float* around = entry + tap * entriesPerFrame;
            weight[tap * direction] = around[0] + fraction * (around[1] - around[0]);
        }
    };
    fillSide(phase, &weights[delayFrames - 1], -1);
    fillSide(1.0 - phase, &weights[delayFrames], 1);
}

int StemResampler::process(std::span<Pair> group, double step, const float* const* inputs, float* const* outputs,
                           int count) noexcept
{
    const auto isSilent = [](const Pair& pair) { return pair.silenceRun == taps; };
    double phase = group.front().phase;
    int consumed = 0;

    lanes::runWidest([&] {
        for (int frame = 0; frame < count; ++frame, phase += step) {
            // At a step of 2 from a fresh start, two output frames consume 1 + 2 = 3 input frames
            // and leave a phase of 2.0, which the next call works off before its first frame.
            for (; phase >= 1.0; phase -= 1.0, ++consumed)
                for (std::size_t p = 0; p < group.size(); ++p)
                    group[p].push(inputs[2 * p][consumed], inputs[2 * p + 1][consumed]);

            // The weights may go stale here, since a silent pair does not read them; one sounding
            // pair is enough to have them computed.
            if (std::ranges::all_of(group, isSilent))
                ++silentFrameCount;
            else
                computeWeights(phase);

            for (std::size_t channel = 0; channel < 2 * group.size(); ++channel) {
                const Pair& pair = group[channel / 2];
                outputs[channel][frame] =
                    isSilent(pair) ? 0.0f
                                   : lanes::dot(weights.data(), &pair.rings[channel % 2][pair.writePosition], taps);
            }
        }
    });

    for (Pair& pair : group)
        pair.phase = phase;
    return consumed;
}

} // namespace bt6::kitsense
