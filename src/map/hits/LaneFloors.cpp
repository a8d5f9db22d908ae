#include "map/hits/LaneFloors.h"

#include "dsp/detect/TrackerRecords.h"

#include <algorithm>

namespace bt6::map {
namespace {

/// A lane heard for less than this may have heard only its softer opening strokes.
constexpr double settlingSeconds = 3.0;

} // namespace

LaneFloors::LaneFloors(std::span<const Hit> hits, float laneThreshold, int rate) : threshold(laneThreshold)
{
    if (!dsp::followsLane(threshold))
        return;
    silent.prepare(static_cast<float>(rate));
    dsp::LaneLevel level = silent;
    heard.reserve(hits.size());
    for (const Hit& hit : hits) {
        const bool settling = level.secondsHeard(hit.position) < settlingSeconds;
        const bool startsLane = dsp::laneFloorShare * hit.strength > level.at(hit.position);
        const float floor = floorOver(level, hit.position, hit.strength);
        level.hear(hit.position, hit.strength);
        heard.push_back({hit.position, floor, level});
        if (settling && startsLane) {
            openingEnd = hit.position;
            openingFloor = dsp::floorOf(threshold, hit.strength);
        }
    }
    for (Heard& each : heard)
        if (each.position < openingEnd)
            each.floor = std::max(each.floor, openingFloor);
}

float LaneFloors::at(std::int64_t position, float strength) const noexcept
{
    if (!dsp::followsLane(threshold))
        return threshold;
    const auto next = std::ranges::lower_bound(heard, position, {}, &Heard::position);
    if (next != heard.end() && next->position == position)
        return next->floor;
    const float floor = floorOver(next == heard.begin() ? silent : std::prev(next)->level, position, strength);
    return position < openingEnd ? std::max(floor, openingFloor) : floor;
}

float LaneFloors::floorOver(const dsp::LaneLevel& level, std::int64_t position, float strength) const noexcept
{
    return dsp::floorOf(threshold, level.at(position, strength));
}

} // namespace bt6::map
