#include "map/hits/LaneFloors.h"

#include "dsp/detect/TrackerRecords.h"

#include <algorithm>
#include <cmath>

namespace bt6::map {
namespace {

/// A lane heard for less than this may have heard only its softer opening strokes.
constexpr double settlingSeconds = 3.0;
/// While it settles, a hit is held to the floor of the strokes that follow it for as long as the lane's level holds a
/// stroke (`dsp::LaneLevel`), as the strokes before it hold it.
constexpr double followingSeconds = 2.0;

} // namespace

LaneFloors::LaneFloors(std::span<const Hit> hits, float laneThreshold, int rate, std::int64_t known)
    : threshold(laneThreshold), sampleRate(rate), knownUntil(known)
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
            heard[i] = {hit.position, std::max(floor, heard[i].floor), level, 0.0f};
            continue;
        }
        level.hear(hit.position, hit.strength);
        heard[i] = {hit.position, floor, level, dsp::floorOf(threshold, hit.strength)};
    }
    settled = level;
    holdOpening(hits);

    bool dropsMore = false;
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (!under[i] && hits[i].strength < heard[i].floor) {
            under[i] = true;
            dropsMore = true;
        }
    return dropsMore;
}

void LaneFloors::holdOpening(std::span<const Hit> hits)
{
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (settles(hits[i].position))
            heard[i].floor = std::max(heard[i].floor, floorOfFollowing(i + 1, hits[i].position));
}

float LaneFloors::floorOfFollowing(std::size_t from, std::int64_t position) const noexcept
{
    const auto reach = std::llround(followingSeconds * static_cast<double>(sampleRate));
    float following = 0.0f;
    for (std::size_t i = from; i < heard.size() && heard[i].position - position <= reach && settles(heard[i].position);
         ++i)
        following = std::max(following, heard[i].ownFloor);
    return following;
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
    if (!settles(position))
        return floor;
    return std::max(floor, floorOfFollowing(static_cast<std::size_t>(next - heard.begin()), position));
}

float LaneFloors::floorOver(const dsp::LaneLevel& level, std::int64_t position, float strength) const noexcept
{
    return dsp::floorOf(threshold, level.at(position, strength));
}

} // namespace bt6::map
