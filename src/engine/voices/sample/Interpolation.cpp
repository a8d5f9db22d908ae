/*
 * Reads a source at fractional positions, each output frame being a weighted sum of the frames
 * around its position. A step of 1 keeps the same fraction throughout, so one set of weights
 * filters whole runs. Other steps weigh every output frame anew: below 1 with the kernel as it
 * stands, above 1 with it widened by the step, which lowers its cutoff against aliasing. Frames
 * beyond either end of the source repeat the edge frame.
 */
#include "engine/voices/sample/Interpolation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace bt6::engine {
namespace {

constexpr int phaseCount = dsp::InterpKernelTable::phaseCount;
constexpr int maxTableTaps = 64;
/// The kernel is widened no further than for this step.
constexpr int maxWidening = 4;
/// Sums are kept in this many independent parts, so that they vectorise.
constexpr int laneCount = 8;
constexpr int maxWeights = maxTableTaps * maxWidening + laneCount;
constexpr int runFrames = 64;

/// The factors for a run of source frames.
struct Weights {
    std::int64_t first;
    /// A multiple of `laneCount`.
    int count;
    std::array<float, maxWeights> values;
};

/// The frames from `first` on: in place, or in `spare` when some lie outside the source.
const float* framesAt(std::span<const float> source, std::int64_t first, int count, float* spare) noexcept
{
    if (first >= 0 && first + count <= std::ssize(source))
        return source.data() + first;
    // A read from -2 for 4 frames gives frames 0, 0, 0 and 1. The source must hold at least one
    // frame.
    for (int i = 0; i < count; ++i)
        spare[i] = source[static_cast<std::size_t>(std::clamp<std::int64_t>(first + i, 0, std::ssize(source) - 1))];
    return spare;
}

void weighForFraction(const dsp::InterpKernelTable& kernel, double position, Weights& weights) noexcept
{
    const double whole = std::floor(position);
    const double phase = (position - whole) * phaseCount;
    // A position a hair below a whole number can round to a full phase: -1e-20 minus its floor of
    // -1 is 1.0. The last row is then blended entirely into the one after it, so the table needs
    // `phaseCount` + 1 rows.
    const int row = std::min(static_cast<int>(phase), phaseCount - 1);
    const auto between = static_cast<float>(phase - row);
    const float *below = kernel.row(row).data(), *above = kernel.row(row + 1).data();

    // With a `half` of 8 and 16 taps, position 10.25 weighs frames 3 to 18.
    weights.first = static_cast<std::int64_t>(whole) - kernel.half + 1;
    weights.count = kernel.taps;
    for (int tap = 0; tap < kernel.taps; ++tap)
        weights.values[tap] = below[tap] + (above[tap] - below[tap]) * between;
}

/// Returns the sum of the weights.
float weighWidened(const dsp::InterpKernelTable& kernel, double position, double widening, Weights& weights) noexcept
{
    // The table is walked from its far end in fixed point: tap and row are the high bits, the rest lies between rows.
    constexpr int fractionBits = 32;
    constexpr double oneTap = static_cast<double>(std::int64_t{phaseCount} << fractionBits);
    // The first frame strictly inside the widened kernel. With a `half` of 8, a widening of 2 and
    // position 10.25 it is -5, which lies 15.625 taps from the far end; each later frame is half a
    // tap nearer, giving 32 weights.
    weights.first = static_cast<std::int64_t>(std::floor(position - kernel.half * widening)) + 1;
    const double firstDistance = (static_cast<double>(weights.first) - position) / widening;
    auto fromEnd = std::min(static_cast<std::int64_t>((kernel.half - firstDistance) * oneTap),
                            static_cast<std::int64_t>(kernel.taps * oneTap) - 1);
    const auto stride = static_cast<std::int64_t>(oneTap / widening);

    float sum = 0.0f;
    int count = 0;
    for (; fromEnd >= 0; fromEnd -= stride) {
        const auto place = static_cast<std::uint32_t>(fromEnd >> fractionBits);
        // Rows lie end to end, so `below[kernel.taps]` is the same tap one row on.
        const float* below = kernel.row(place % phaseCount).data() + (kernel.taps - 1 - place / phaseCount);
        const float between = static_cast<float>(static_cast<std::uint32_t>(fromEnd)) * 0x1p-32f;
        sum += weights.values[count++] = below[0] + (below[kernel.taps] - below[0]) * between;
    }
    // `weightedSum` reads whole lanes; zeros make the extra frames count for nothing.
    while (count % laneCount != 0)
        weights.values[count++] = 0.0f;
    weights.count = count;
    return sum;
}

float weightedSum(std::span<const float> source, const Weights& weights) noexcept
{
    std::array<float, maxWeights> spare;
    const float* frames = framesAt(source, weights.first, weights.count, spare.data());
    std::array<float, laneCount> sums{};
    for (int i = 0; i < weights.count; i += laneCount)
#pragma GCC unroll 8
        for (int lane = 0; lane < laneCount; ++lane)
            sums[lane] += frames[i + lane] * weights.values[i + lane];
    return ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
}

/// At a step of 1 every frame has the same weights, which makes this a plain filter.
void readAtUnitStep(const dsp::InterpKernelTable& kernel, std::span<const float> source, double position, float* out,
                    int count) noexcept
{
    if (position == std::floor(position)) {
        // When frames lie outside the source, `framesAt` has already written them to `out`, and
        // nothing is left to copy.
        if (const float* frames = framesAt(source, static_cast<std::int64_t>(position), count, out); frames != out)
            std::copy_n(frames, count, out);
        return;
    }

    Weights weights;
    weighForFraction(kernel, position, weights);
    std::array<float, runFrames + maxTableTaps> spare;
    for (int done = 0; done < count; done += runFrames) {
        const int run = std::min(runFrames, count - done);
        const float* frames = framesAt(source, weights.first + done, run + kernel.taps - 1, spare.data());
        std::array<float, runFrames> sums{};
        for (int tap = 0; tap < kernel.taps; tap += 4) {
            const float *w = weights.values.data() + tap, *x = frames + tap;
            for (int i = 0; i < run; ++i)
                sums[i] += (w[0] * x[i] + w[1] * x[i + 1]) + (w[2] * x[i + 2] + w[3] * x[i + 3]);
        }
        std::copy_n(sums.begin(), run, out + done);
    }
}

} // namespace

void readInterpolated(const dsp::InterpKernelTable& kernel, const SourceFrames& source, double position, double step,
                      float* left, float* right, int count) noexcept
{
    if (step == 1.0) {
        readAtUnitStep(kernel, source.left, position, left, count);
        if (source.isMono())
            std::copy_n(left, count, right);
        else
            readAtUnitStep(kernel, source.right, position, right, count);
        return;
    }

    Weights weights;
    for (int i = 0; i < count; ++i) {
        // Computed from the start each time, so that rounding errors do not add up along the run.
        const double at = position + i * step;
        float scale = 1.0f;
        // Widening adds weights and raises their sum, so it is divided out to keep the level. Past
        // a step of 4 the widening stays at 4, which bounds the number of weights.
        if (step < 1.0)
            weighForFraction(kernel, at, weights);
        else
            scale /= weighWidened(kernel, at, std::min<double>(step, maxWidening), weights);
        left[i] = weightedSum(source.left, weights) * scale;
        right[i] = source.isMono() ? left[i] : weightedSum(source.right, weights) * scale;
    }
}

} // namespace bt6::engine
