#pragma once

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>

// The auto-trim thresholds that the user can choose from.
namespace bt6::lib {

inline constexpr std::array trimStartLevelsDb{-24, -30, -36, -42, -48, -54, -60, -66, -72};
inline constexpr std::array trimEndLevelsDb{-60, -66, -72, -78, -84, -90, -96, -102, -108, -114, -120};

/// The position of the nearest level; of two, the one nearer 0 dB.
inline int nearestTrimLevel(std::span<const int> levelsDb, int db)
{
    const auto nearest = std::ranges::min_element(levelsDb, {}, [db](long long level) { return std::abs(level - db); });
    return static_cast<int>(nearest - levelsDb.begin());
}

inline int snapTrimStartDb(int db)
{
    return trimStartLevelsDb[static_cast<std::size_t>(nearestTrimLevel(trimStartLevelsDb, db))];
}

inline int snapTrimEndDb(int db)
{
    return trimEndLevelsDb[static_cast<std::size_t>(nearestTrimLevel(trimEndLevelsDb, db))];
}

} // namespace bt6::lib
