/*
 * Reduces stored peaks to display columns and shapes their heights. entriesUnder turns a span of
 * samples into a range of entries, for peakUnder and overviewColumns alike. smoothPeakHold lets a
 * peak fade to the right, and firstAffectedColumn steps back from a changed block by a margin
 * taken from the same stride. edgeMax and edgeLeft turn n heights into n + 1 edges for drawing.
 */
#include "ui/edit/waves/Columns.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::edit {

float DisplayCurve::shareOf(float level) const noexcept
{
    // With the default gain and power, a level of 0.01 is drawn at about 0.16 of the height and
    // full scale at about 0.98. Zero, negative and NaN levels give 0.
    return level > 0.0f ? std::clamp(std::pow(std::min(level * gain, 1.0f), power), 0.0f, 1.0f) : 0.0f;
}

double DisplayCurve::levelAt(double share) const noexcept
{
    const double scaled = share > 0.0 ? std::pow(std::min(share, 1.0), 1.0 / power) : 0.0;
    return gain > 0.0f ? scaled / gain : scaled;
}

EntryRange entriesUnder(double from, double to, double step, std::size_t entryCount) noexcept
{
    const auto count = static_cast<double>(entryCount);
    const double first = std::clamp(std::floor(from / step), 0.0, count);
    // The entry that `to` falls in is left to the next column, unless the range would be empty:
    // with a step of 256, 300 to 900 gives entries 1 and 2, and 300 to 400 gives entry 1. A span
    // past the last entry gives an empty range.
    const double end = std::min(std::max(first + 1.0, std::floor(to / step)), count);
    return {static_cast<std::size_t>(first), static_cast<std::size_t>(end)};
}

float peakUnder(std::span<const float> peaks, double from, double to, double step) noexcept
{
    const auto [first, end] = entriesUnder(from, to, step, peaks.size());
    float peak = 0.0f;
    for (auto i = first; i < end; ++i)
        peak = std::max(peak, peaks[i]);
    return peak;
}

std::int64_t smoothingStride(double spp) noexcept
{
    // The limits keep the shift between 0 and 62, within a signed 64-bit value.
    return std::int64_t{1} << static_cast<int>(std::min(std::round(std::log2(std::max(1.0, 5.0 * spp))), 62.0));
}

std::vector<float> smoothPeakHold(std::span<const float> heights, std::int64_t stride, double spp)
{
    std::vector<float> smoothed(heights.begin(), heights.end());
    const auto strideSamples = static_cast<double>(std::max<std::int64_t>(stride, 1));
    if (!(spp > 0.0 && spp < strideSamples))
        return smoothed;

    // At 256 samples per column and a stride of 1024, hold is 1 and release 8: ages 0 and 1 weigh
    // 1, age 2 weighs 0.875 and age 8, the last, 0.125.
    const double hold = strideSamples / spp / 4.0, release = 2.0 * strideSamples / spp;
    const double reach = std::min(std::ceil(hold + release), static_cast<double>(heights.size()));
    std::vector<float> weights(static_cast<std::size_t>(reach));
    for (std::size_t age = 0; age < weights.size(); ++age)
        weights[age] = static_cast<float>(1.0 - std::max(static_cast<double>(age) - hold, 0.0) / release);

    // Reads the original heights, not the smoothed ones, so a release is not itself held and
    // released again.
    for (std::size_t i = 0; i < heights.size(); ++i)
        if (heights[i] > 0.0f)
            for (std::size_t age = 1; age < std::min(i + 1, weights.size()); ++age)
                smoothed[i] = std::max(smoothed[i], heights[i - age] * weights[age]);
    return smoothed;
}

int peakDecimationFor(double spp) noexcept
{
    const double release = 2.0 * static_cast<double>(smoothingStride(spp)) / std::max(spp, 1e-9);
    return static_cast<int>(std::min(std::ceil(release), 1e9)) + 6;
}

int firstAffectedColumn(std::uint64_t block, int blockSize, std::int64_t origin, double spp) noexcept
{
    if (spp <= 0.0)
        return 0;
    const double column = std::floor((static_cast<double>(block) * blockSize - static_cast<double>(origin)) / spp);
    return static_cast<int>(std::clamp(column, -1e9, 1e9)) - peakDecimationFor(spp);
}

std::vector<float> edgeLeft(std::span<const float> heights)
{
    std::vector<float> edges(heights.begin(), heights.end());
    if (!heights.empty())
        edges.insert(edges.begin(), heights.front());
    return edges;
}

std::vector<float> edgeMax(std::span<const float> heights)
{
    auto edges = edgeLeft(heights);
    // Heights 3, 5, 2 have left edges 3, 3, 5, 2 and become 3, 5, 5, 2.
    for (std::size_t i = 0; i < heights.size(); ++i)
        edges[i] = std::max(edges[i], heights[i]);
    return edges;
}

std::vector<OverviewColumn> overviewColumns(std::span<const float> peaks, std::span<const float> rms, int blockSize,
                                            double start, double end, int count)
{
    std::vector<OverviewColumn> columns(static_cast<std::size_t>(std::max(count, 0)));
    if (peaks.empty() || start >= end)
        return columns;

    const double step = blockSize > 0 ? blockSize : defaultPeakBlockSamples;
    const double width = (end - start) / count;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const double from = start + static_cast<double>(i) * width, to = from + width;
        const auto blocks = entriesUnder(from, to, step, peaks.size());
        // entriesUnder clamps a span before sample 0 to the first entry, so it has to be excluded
        // here.
        if (to <= 0.0 || blocks.first >= blocks.end)
            continue;

        double energy = 0.0;
        for (auto block = blocks.first; block < std::min(blocks.end, rms.size()); ++block)
            energy += static_cast<double>(rms[block]) * rms[block];
        // Blocks that `rms` does not reach add no energy but still count in the mean.
        const auto level = static_cast<float>(std::sqrt(energy / static_cast<double>(blocks.end - blocks.first)));
        columns[i] = {std::min(peakUnder(peaks, from, to, step), 1.0f), std::min(level, 1.0f), true};
    }
    return columns;
}

} // namespace bt6::ui::edit
