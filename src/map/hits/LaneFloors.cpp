/*
 * Works out the floor of each hit by replaying the lane from silence, over and over, until no
 * further hit falls under its floor. The take's own hits are settled first, without those over
 * other audio, which are then judged among all of them. The replays leave a floor and a level for
 * each hit in `heard`, and the queries look these up by position, so the hits must come in
 * ascending order. A threshold that does not follow the lane skips all this and leaves `heard`
 * empty.
 */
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
    for (std::size_t i = 0; i < hits.size(); ++i)
        heard[i] = {.position = hits[i].position, .overOther = hits[i].has(Hit::OverOtherAudio)};
    std::vector<bool> under(hits.size(), false);
    // This ends because a hit put under is never taken back, and each further replay needs at
    // least one more of them.
    while (replay(hits, under, Judged::TakesOwn)) {
    }
    if (std::ranges::any_of(hits, [](const Hit& hit) { return hit.has(Hit::OverOtherAudio); }))
        while (replay(hits, under, Judged::OverOther)) {
        }
}

bool LaneFloors::replay(std::span<const Hit> hits, std::vector<bool>& under, Judged judged)
{
    const auto judges = [judged](const Hit& hit) {
        return hit.has(Hit::OverOtherAudio) == (judged == Judged::OverOther);
    };
    dsp::LaneLevel level = silent;
    Opening found;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const Hit& hit = hits[i];
        if (!judges(hit) && judged == Judged::TakesOwn)
            continue;
        const bool overOther = hit.has(Hit::OverOtherAudio);
        const float floor = floorOver(level, hit.position, hit.strength, hit.has(Hit::ClearOfRing));
        if (under[i]) {
            // The floor of a hit that is under may only rise. Leaving other hits out can lower the
            // level, and the hit would otherwise seem to pass a floor that it had failed.
            if (judges(hit))
                heard[i] = {hit.position, std::max(floor, heard[i].floor), level, 0.0f, overOther};
            continue;
        }
        // Both questions concern the lane before this hit, so they must be asked before the level
        // hears it.
        const bool settling = level.secondsHeard(hit.position) < settlingSeconds;
        const bool startsLane = dsp::laneFloorShare * hit.strength > level.at(hit.position);
        level.hear(hit.position, hit.strength);
        level.keep(hit.position, hit.strength);
        if (judges(hit))
            heard[i] = {hit.position, floor, level, hit.strength, overOther};
        // A later starter replaces an earlier one. With the last at 20000, the hits before 20000
        // get its floor, but the one at 20000 does not, as the comparison below is strict.
        if (settling && startsLane && hit.position < knownUntil)
            found = {hit.position, dsp::floorOf(threshold, hit.strength)};
    }
    if (judged == Judged::TakesOwn)
        opening = found;
    bool dropsMore = false;
    // Judged only after the pass, since a starter raises the floors of hits that came before it,
    // and `under` must not change while the lane is replayed.
    for (std::size_t i = 0; i < hits.size(); ++i) {
        if (!judges(hits[i]))
            continue;
        if (heard[i].position < found.end)
            heard[i].floor = std::max(heard[i].floor, found.floor);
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
    // With no hit at the position, it is judged as one of the take's own, so the level comes from
    // the last hit before it that is not over other audio.
    auto after = next;
    while (after != heard.begin() && std::prev(after)->overOther)
        --after;
    const float floor = floorOver(after == heard.begin() ? silent : std::prev(after)->level, position, strength);
    return position < opening.end ? std::max(floor, opening.floor) : floor;
}

bool LaneFloors::staysUnder(const Hit& hit) const noexcept
{
    if (hit.strength >= at(hit.position, hit.strength))
        return false;
    if (!dsp::followsLane(threshold) || hit.position < knownUntil)
        return true;
    return hit.strength <
           dsp::floorOf(threshold, levelHeldUp(hit.position, hit.has(Hit::OverOtherAudio)), hit.has(Hit::ClearOfRing));
}

float LaneFloors::levelHeldUp(std::int64_t position, bool overOther) const noexcept
{
    float held = 0.0f;
    const auto next = std::ranges::lower_bound(heard, position, {}, &Heard::position);
    for (auto before = next; before != heard.begin();) {
        --before;
        if (before->overOther && !overOther)
            continue;
        const double ageSeconds = static_cast<double>(position - before->position) / rate;
        // The hits are walked from the latest back, so the rest are older still. At a rate of
        // 44100, a hit 22050 frames earlier is 0.5 s old.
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
