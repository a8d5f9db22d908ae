/*
 * Keeps two views of the same hits: byAge owns them in the order heard, and byPlace finds their
 * ages by lane and position. Every hit stands in both, so removals of single hits go through
 * erase. Ages come from a counter that clear leaves running.
 */
#include "map/kit/HeardOverMap.h"

#include <algorithm>

namespace bt6::map {

void HeardOverMap::add(const engine::CaptureJob& hit, std::uint32_t serial)
{
    const Age age = nextAge++;
    byAge.emplace_hint(byAge.end(), age, Heard{hit, serial});
    byPlace[hit.lane].emplace(hit.position, age);
    if (byAge.size() > capacity)
        erase(byAge.begin());
}

std::vector<HeardOverMap::Heard> HeardOverMap::takeIn(const core::PerLane<RangeSet>& ranges)
{
    // The ages are collected first, as erasing during the walk would invalidate the iterators of
    // the lane's set.
    std::vector<Age> ages;
    for (int lane = 0; lane < core::laneCount; ++lane)
        for (const Range range : ranges[lane])
            for (const auto& [position, age] : placesIn(lane, range))
                ages.push_back(age);
    // The walk went lane by lane; sorting the ages restores the order heard across lanes.
    std::ranges::sort(ages);

    std::vector<Heard> taken;
    taken.reserve(ages.size());
    for (const Age age : ages) {
        const auto heard = byAge.find(age);
        taken.push_back(heard->second);
        erase(heard);
    }
    return taken;
}

void HeardOverMap::dropOtherRuns(int lane, Range stretch, std::int64_t runId)
{
    std::vector<Age> ages;
    for (const auto& [position, age] : placesIn(lane, stretch))
        if (byAge.at(age).hit.rangeId != runId)
            ages.push_back(age);
    for (const Age age : ages)
        erase(byAge.find(age));
}

void HeardOverMap::clear() noexcept
{
    byAge.clear();
    for (auto& places : byPlace)
        places.clear();
}

std::vector<HeardOverMap::Heard> HeardOverMap::all() const
{
    std::vector<Heard> heard;
    heard.reserve(byAge.size());
    for (const auto& [age, each] : byAge)
        heard.push_back(each);
    return heard;
}

void HeardOverMap::erase(std::map<Age, Heard>::iterator heard)
{
    // The place goes first, because its key is read through the iterator that the next line
    // invalidates.
    byPlace[heard->second.hit.lane].erase({heard->second.hit.position, heard->first});
    byAge.erase(heard);
}

} // namespace bt6::map
