#pragma once

#include "map/hits/HitMap.h"

namespace bt6::map {

inline std::vector<std::int64_t> positionsOf(const auto& hits)
{
    std::vector<std::int64_t> positions;
    for (const auto& hit : hits)
        positions.push_back(hit.position);
    return positions;
}

/// A map with these hits on the snare's lane.
inline HitMap snareMap(const std::vector<Hit>& hits, int rate = 44100)
{
    HitMap map;
    map.rate = rate;
    map.replaceHitsInRange(core::Lane::Snare, hits, 1, wholeTimeline);
    return map;
}

} // namespace bt6::map
