#include "engine/capture/OnsetCapture.h"

namespace bt6::engine {
namespace {

/// What the picker needs to see before its answers are those of an unbroken run.
constexpr int settlingColumns = 8;
/// A peak's window ends two columns after the one in which the picker reports it.
constexpr int columnsToWindowEnd = 3;

} // namespace

void OnsetCapture::reset() noexcept
{
    nextColumn.reset();
    peakColumns.clear();
}

void OnsetCapture::feed(std::int64_t column, float strength) noexcept
{
    if (column != nextColumn) {
        picker.reset();
        peakColumns.clear();
        groupStart = column == 0 ? 0 : column + settlingColumns;
        ++groupId;
    }
    nextColumn = column + 1;
    if (picker.push(strength).isPeak && column >= groupStart && !peakColumns.push(column))
        reset();
}

void OnsetCapture::publish(const WindowCapture& windows, int columnFrames, std::uint8_t lane,
                           CaptureRings& rings) noexcept
{
    while (!peakColumns.empty()) {
        const auto windowEnd = (peakColumns.front() + columnsToWindowEnd) * columnFrames;
        if (!windows.hasReached(windowEnd))
            return;
        auto* onset = rings.onsets.beginPush();
        if (onset == nullptr) {
            ++rings.counters.droppedOnsets;
            return reset();
        }
        onset->column = peakColumns.front();
        onset->groupStart = groupStart;
        onset->groupId = groupId;
        onset->lane = lane;
        onset->complete = windows.readWindow(windowEnd, onset->samples);
        rings.onsets.commitPush();
        peakColumns.erase(peakColumns.begin());
    }
}

} // namespace bt6::engine
