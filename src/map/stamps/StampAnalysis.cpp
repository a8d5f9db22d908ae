#include "map/stamps/StampAnalysis.h"

#include "dsp/detect/OnsetSearch.h"

namespace bt6::map {
namespace {

constexpr double holdOffSeconds = 0.02;

/// From the start of a peak's column back to that of its window.
constexpr std::int64_t windowLead = dsp::captureLength - hitPositionOfPeak(0, 1);

/// From the start of a peak's column to the last onset that its window can have.
constexpr std::int64_t latestOnset = hitPositionOfPeak(0, 1) - dsp::onsetSearchTail;

constexpr int pickerMemoryColumns = 8;
constexpr int longestContext = 255;

using SearchStarts = core::FixedList<int, 8>;

/// False when the list is full.
template <typename List>
bool addDistinct(List& list, typename List::value_type value) noexcept
{
    return std::ranges::find(list, value) != list.end() || list.push(value);
}

} // namespace

StampAnalysis analyseStampWindow(std::span<const float> window, std::int64_t column,
                                 std::span<const StampAnalysis> history, std::int64_t firstAllowedColumn,
                                 float analysisRate) noexcept
{
    StampAnalysis result;
    result.column = column;

    // Where the search would start after an onset; within the head of the window that makes no difference.
    const auto windowStart = column * dsp::hopLength - windowLead;
    const auto holdOff = static_cast<std::int64_t>(analysisRate * holdOffSeconds);
    const auto startAfter = [&](std::int64_t onset) {
        return static_cast<int>(std::clamp<std::int64_t>(onset + holdOff - windowStart, 0, dsp::captureLength));
    };
    const auto canInterfere = [&](std::int64_t peakColumn) {
        return startAfter(peakColumn * dsp::hopLength + latestOnset) > dsp::onsetSearchHead;
    };

    auto earliest = column;
    while (earliest > 0 && canInterfere(earliest - 1))
        --earliest;
    if (window.empty() || earliest < firstAllowedColumn)
        return result;

    auto firstColumn = std::max<std::int64_t>(0, earliest - pickerMemoryColumns);
    SearchStarts starts;
    for (const StampAnalysis& peak : history) {
        if (peak.column < earliest || peak.column >= column)
            continue;
        if (!peak.valid)
            return result;
        firstColumn = std::min(firstColumn, peak.firstColumn);
        for (const auto onset : peak.candidates)
            if (startAfter(onset) > dsp::onsetSearchHead && !addDistinct(starts, startAfter(onset)))
                return result;
    }
    if (column - firstColumn > longestContext)
        return result;

    const auto searchFrom = [&](int start) {
        const int onset = std::clamp(dsp::findOnsetPeak(window, start, true, analysisRate), 0, lastOnsetIndex);
        addDistinct(result.candidates, windowStart + onset);
        return onset;
    };
    result.onsetIndex = searchFrom(0);
    for (const int start : starts)
        if (start < dsp::captureLength - dsp::onsetSearchTail)
            searchFrom(start);

    result.valid = true;
    result.consistent = result.candidates.size() == 1;
    result.firstColumn = firstColumn;
    return result;
}

} // namespace bt6::map
