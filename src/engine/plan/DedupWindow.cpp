/*
 * Decides by arithmetic on positions and starts alone whether two detections are one hit.
 */
#include "engine/plan/DedupWindow.h"

#include "dsp/detect/TrackerRecords.h"

#include <cstdlib>

namespace bt6::map {
namespace {

/// In flam mode, positions further apart than three hops of the onset tracker are always two hits.
constexpr std::int64_t flamReach = 768;

} // namespace

std::int64_t DedupWindow::lookAheadSpan() const noexcept
{
    return dsp::captureLength * factor + (fixedGap > 0 ? fixedGap : window + minGap);
}

bool DedupWindow::isDuplicate(std::int64_t keptPos, std::int64_t keptStart, std::int64_t candPos,
                              std::int64_t candStart) const noexcept
{
    if (fixedGap > 0)
        return std::abs(keptStart - candStart) <= fixedGap;
    // Only the earlier hit's start is used; the later one's is estimated as its position less
    // `window`. With a `window` of 100, a `minGap` of 500 and an earlier start of 1000, a later
    // position of 1599 is a duplicate and 1600 is not.
    if (!flam)
        return keptPos <= candPos ? candPos - window < keptStart + minGap : keptPos - window < candStart + minGap;
    if (std::abs(candPos - keptPos) > flamReach * factor)
        return false;
    return keptStart == unknownStart(keptPos) || candStart == unknownStart(candPos) ||
           std::abs(keptStart - candStart) < minGap;
}

std::int64_t DedupWindow::unknownStart(std::int64_t position) const noexcept
{
    // The position is itself the last frame, hence the 1: a window of 1000 frames ending at 5000
    // starts at 4001.
    return position - (dsp::captureLength * factor - 1);
}

} // namespace bt6::map
