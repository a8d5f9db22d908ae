#include "map/hits/LaneFloors.h"

#include "dsp/detect/TrackerRecords.h"

#include <algorithm>

namespace bt6::map {
namespace {

/// A lane heard for less than this may have heard only its softer opening strokes.
constexpr double settlingSeconds = 3.0;

} // namespace

LaneFloors::LaneFloors(std::span<const Hit> hits, float laneThreshold, int rate, std::int64_t known)
    : threshold(laneThreshold), knownUntil(known)
{
    if (!dsp::followsLane(threshold))
        return;
    silent.prepare(static_cast<float>(rate));
    heard.resize(hits.size());
    std::vector<bool> under(hits.size(), false);
    while (replay(hits, under)) {
    }
}

bool LaneFloors::replay(std::span<const Hit> hits, std::vector<bool>& under)
{
    dsp::LaneLevel level = silent;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const Hit& hit = hits[i];
        const float floor = floorOver(level, hit.position, hit.strength);
        if (under[i]) {
            heard[i] = {hit.position, std::max(floor, heard[i].floor), level};
            continue;
        }
        level.hear(hit.position, hit.strength);
        heard[i] = {hit.position, floor, level};
    }
    settled = level;
    holdOpening(hits, under);

    bool dropsMore = false;
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (!under[i] && hits[i].strength < heard[i].floor) {
            under[i] = true;
            dropsMore = true;
        }
    return dropsMore;
}

void LaneFloors::holdOpening(std::span<const Hit> hits, const std::vector<bool>& under)
{
    float following = 0.0f;
    for (std::size_t i = hits.size(); i-- > 0;) {
        const Hit& hit = hits[i];
        if (!settles(hit.position)) {
            following = 0.0f;
            heard[i].ahead = 0.0f;
            continue;
        }
        heard[i].floor = std::max(heard[i].floor, following);
        if (!under[i])
            following = std::max(following, dsp::floorOf(threshold, hit.strength));
        heard[i].ahead = following;
    }
}

bool LaneFloors::settles(std::int64_t position) const noexcept
{
    return position < knownUntil && settled.secondsHeard(position) < settlingSeconds;
}

float LaneFloors::at(std::int64_t position, float strength) const noexcept
{
    if (!dsp::followsLane(threshold))
        return threshold;
    const auto next = std::ranges::lower_bound(heard, position, {}, &Heard::position);
    if (next != heard.end() && next->position == position)
        return next->floor;
    const float floor = floorOver(next == heard.begin() ? silent : std::prev(next)->level, position, strength);
    return next != heard.end() && settles(position) ? std::max(floor, next->ahead) : floor;
}

float LaneFloors::floorOver(const dsp::LaneLevel& level, std::int64_t position, float strength) const noexcept
{
    return dsp::floorOf(threshold, level.at(position, strength));
}

} // namespace bt6::map
