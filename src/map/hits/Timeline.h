#pragma once

#include "core/RangeSet.h"
#include "dsp/detect/TrackerRecords.h"

#include <limits>

// The measures of the track map. Positions are frames at the map's rate. Detection runs on a signal that is slower by
// `factor` (1, 2, 4 or 8); a hit's position is the last frame of its capture window of that signal.

namespace bt6::map {

using core::Range;
using core::RangeSet;

/// A session keeps one map of the lanes as they were recorded, and one of the drums found in a mixed kit.
enum class MapKind : std::uint8_t { Track, Kit };
inline constexpr int mapKindCount = 2;

inline constexpr std::int64_t unknownLength = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t noPosition = -1;
inline constexpr Range wholeTimeline{std::numeric_limits<std::int64_t>::min(), unknownLength};

inline constexpr int defaultRate = 44100;
inline constexpr int noOnset = -1;
inline constexpr int lastOnsetIndex = dsp::captureLength - 1;

constexpr bool isOnsetIndex(std::int64_t index) noexcept
{
    return index >= 0 && index <= lastOnsetIndex;
}

/// Where the onset lies in the window that ends at `position`. Hits are matched by it. An unknown onset counts as the
/// window's first sample.
constexpr std::int64_t windowStartOf(std::int64_t position, int onsetIndex, std::int64_t factor) noexcept
{
    return position -
           std::max<std::int64_t>(factor, 1) * (lastOnsetIndex - (isOnsetIndex(onsetIndex) ? onsetIndex : 0));
}

/// Frames in a capture window.
constexpr std::int64_t windowFrames(std::int64_t factor) noexcept
{
    return std::max<std::int64_t>(factor, 1) * dsp::captureLength;
}

/// Frames in a column of a feature track.
constexpr std::int64_t columnFrames(std::int64_t factor) noexcept
{
    return std::max<std::int64_t>(factor, 1) * dsp::hopLength;
}

/// Where the tracker puts the hit of a peak that it reports in this column: at the end of the next column but one.
constexpr std::int64_t hitPositionOfPeak(std::int64_t column, std::int64_t factor) noexcept
{
    return (column + 3) * columnFrames(factor);
}

/// 30 ms: how far an edit reaches for its hit.
constexpr std::int64_t editReach(std::int64_t rate) noexcept
{
    return rate * 30 / 1000;
}

/// 10 ms: how far the window starts of one and the same hit may lie apart.
constexpr std::int64_t windowTolerance(std::int64_t rate) noexcept
{
    return std::max<std::int64_t>(rate * 10 / 1000, 1);
}

/// 150 ms: a hit this far from both its neighbours can be heard alone.
constexpr std::int64_t isolationFrames(double rate) noexcept
{
    return static_cast<std::int64_t>(rate * 0.15);
}

} // namespace bt6::map
