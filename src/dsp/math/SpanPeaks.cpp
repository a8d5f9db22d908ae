#include "dsp/math/SpanPeaks.h"

#include "dsp/math/Levels.h"

#include <algorithm>
#include <cmath>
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

/// The peak of each run of 1, 2, 4 and so on samples from each index, as far as the window goes, in place: a run is
/// written only after both halves that make it were read, four at a time.
void SpanPeaks::findRuns() noexcept
{
    using Four = float __attribute__((vector_size(16)));
    const std::size_t size = samples.size();
    // As in `peakAbs`, a NaN counts as nothing.
    for (std::size_t i = 0; i < size; ++i)
        runPeaks[i] = std::max(0.0f, std::abs(samples[i]));
    for (std::size_t length = 1; length < runLength; length *= 2) {
        std::size_t i = 0;
        for (; i + length + 4 <= size; i += 4) {
            Four first, second;
            std::memcpy(&first, &runPeaks[i], sizeof first);
            std::memcpy(&second, &runPeaks[i + length], sizeof second);
            const Four longer = first < second ? second : first;
            std::memcpy(&runPeaks[i], &longer, sizeof longer);
        }
        for (; i + length < size; ++i)
            runPeaks[i] = std::max(runPeaks[i], runPeaks[i + length]);
    }
}

} // namespace bt6::dsp
