#include "dsp/math/SpanPeaks.h"

#include "dsp/math/Levels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace bt6::dsp {

float SpanPeaks::in(std::int64_t begin, std::int64_t end) noexcept
{
    begin = std::max<std::int64_t>(begin, 0);
    end = std::min<std::int64_t>(end, std::ssize(samples));
    if (end - begin < runLength || !hasRuns())
        return peakAbsIn(samples, begin, end);
    float peak = runPeaks[static_cast<std::size_t>(end - runLength)];
    for (std::int64_t run = begin; run < end - runLength; run += runLength)
        peak = std::max(peak, runPeaks[static_cast<std::size_t>(run)]);
    return peak;
}

bool SpanPeaks::hasRuns() noexcept
{
    if (!runsFound && samples.size() <= capacity && ++queries > directQueries) {
        findRuns();
        runsFound = true;
    }
    return runsFound;
}

namespace {

/// The peak of each run of 1, 2, 4 and so on up to `SpanPeaks::runLength` samples from each index, as far as the
/// window goes, in place: a run is written only after both halves that make it were read, eight at a time. A window
/// that rings asks for its runs in each of its searches, so this is also built for the wider instruction set.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
void findRunPeaks(const float* samples, std::size_t size, float* runPeaks) noexcept
{
    using Eight = float __attribute__((vector_size(32)));
    using EightBits = std::uint32_t __attribute__((vector_size(32)));
    constexpr std::size_t eight = sizeof(Eight) / sizeof(float);
    constexpr std::uint32_t magnitude = 0x7fffffff;
    constexpr EightBits magnitudeBits{magnitude, magnitude, magnitude, magnitude,
                                      magnitude, magnitude, magnitude, magnitude};
    // As in `peakAbs`, a NaN counts as nothing: `std::max(0.0f, std::abs(x))`, lane by lane.
    const Eight zero{};
    std::size_t i = 0;
    for (; i + eight <= size; i += eight) {
        Eight sample;
        std::memcpy(&sample, samples + i, sizeof sample);
        // A cast between vectors of one size keeps the bits.
        const Eight level = (Eight)((EightBits)sample & magnitudeBits);
        const Eight peak = zero < level ? level : zero;
        std::memcpy(runPeaks + i, &peak, sizeof peak);
    }
    for (; i < size; ++i)
        runPeaks[i] = std::max(0.0f, std::abs(samples[i]));
    for (std::size_t length = 1; length < SpanPeaks::runLength; length *= 2) {
        i = 0;
        for (; i + length + eight <= size; i += eight) {
            Eight first, second;
            std::memcpy(&first, runPeaks + i, sizeof first);
            std::memcpy(&second, runPeaks + i + length, sizeof second);
            // `std::max(first, second)`, lane by lane.
            const Eight longer = first < second ? second : first;
            std::memcpy(runPeaks + i, &longer, sizeof longer);
        }
        for (; i + length < size; ++i)
            runPeaks[i] = std::max(runPeaks[i], runPeaks[i + length]);
    }
}

} // namespace

void SpanPeaks::findRuns() noexcept
{
    findRunPeaks(samples.data(), samples.size(), runPeaks.data());
}

} // namespace bt6::dsp
