#include "map/hits/LaneFloors.h"

#include "dsp/detect/TrackerRecords.h"

#include <algorithm>

namespace bt6::map {
namespace {

/// A lane heard for less than this may have heard only its softer opening strokes.
constexpr double settlingSeconds = 3.0;

} // namespace

LaneFloors::LaneFloors(std::span<const Hit> hits, float laneThreshold, int sampleRate, std::int64_t known)
    : threshold(laneThreshold), rate(static_cast<float>(sampleRate)), knownUntil(known)
{
    if (!dsp::followsLane(threshold))
        return;
    silent.prepare(rate);
    heard.resize(hits.size());
    std::vector<bool> under(hits.size(), false);
    while (replay(hits, under)) {
    }
}

bool LaneFloors::replay(std::span<const Hit> hits, std::vector<bool>& under)
{
    dsp::LaneLevel level = silent;
    openingEnd = 0;
    openingFloor = 0.0f;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const Hit& hit = hits[i];
        const float floor = floorOver(level, hit.position, hit.strength, hit.has(Hit::ClearOfRing));
        if (under[i]) {
            heard[i] = {hit.position, std::max(floor, heard[i].floor), level, 0.0f};
            continue;
        }
        const bool settling = level.secondsHeard(hit.position) < settlingSeconds;
        const bool startsLane = dsp::laneFloorShare * hit.strength > level.at(hit.position);
        level.hear(hit.position, hit.strength);
        level.keep(hit.position, hit.strength);
        heard[i] = {hit.position, floor, level, hit.strength};
        if (settling && startsLane && hit.position < knownUntil) {
            openingEnd = hit.position;
            openingFloor = dsp::floorOf(threshold, hit.strength);
        }
    }
    bool dropsMore = false;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        if (heard[i].position < openingEnd)
            heard[i].floor = std::max(heard[i].floor, openingFloor);
        if (!under[i] && hits[i].strength < heard[i].floor) {
            under[i] = true;
            dropsMore = true;
        }
    }
    return dropsMore;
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

bool LaneFloors::staysUnder(const Hit& hit) const noexcept
{
    if (hit.strength >= at(hit.position, hit.strength))
        return false;
    if (!dsp::followsLane(threshold) || hit.position < knownUntil)
        return true;
    return hit.strength < dsp::floorOf(threshold, levelHeldUp(hit.position), hit.has(Hit::ClearOfRing));
}

float LaneFloors::levelHeldUp(std::int64_t position) const noexcept
{
    float held = 0.0f;
    const auto next = std::ranges::lower_bound(heard, position, {}, &Heard::position);
    for (auto before = next; before != heard.begin();) {
        --before;
        const double ageSeconds = static_cast<double>(position - before->position) / rate;
        if (ageSeconds > dsp::LaneLevel::keptSpanSeconds)
            break;
        held = std::max(held, dsp::LaneLevel::keptUpBy(before->strength, ageSeconds));
    }
    return held;
}

float LaneFloors::floorOver(const dsp::LaneLevel& level, std::int64_t position, float strength,
                            bool clearOfRing) const noexcept
{
    return dsp::floorOf(threshold, level.at(position, strength), clearOfRing);
}

} // namespace bt6::map
