/*
 * Builds the list of a lane's hits by replaying the edits over the detected ones. The working map
 * is keyed by detected or added position, which a move leaves alone, so later edits still find
 * their hit. Edits apply in stored order, and the yielding of hits is settled after them, once all
 * landing places are known.
 */
#include "ui/edit/model/LaneHit.h"

#include "map/pass/Duplicates.h"

#include <climits>
#include <set>

namespace bt6::ui::edit::logic {
namespace {

using map::HitEdit;
using Kind = decltype(HitEdit::kind);
using HitsByKey = std::map<std::int64_t, LaneHit>;

int noteLengthOf(const HitEdit& edit)
{
    // Negative lengths become 0, and large ones stop at the top of int instead of wrapping.
    return static_cast<int>(std::clamp<std::int64_t>(edit.value, 0, INT_MAX));
}

std::int64_t targetOf(const HitEdit& edit)
{
    return edit.anchor != map::noPosition ? edit.anchor : edit.position;
}

void applyRemove(HitsByKey& hits, const HitEdit& edit, std::int64_t reach)
{
    const auto centre = targetOf(edit);
    // Added hits are spared by the reach and go only when the edit sits exactly on them. At a rate
    // of 48000 the reach is 1440, so a removal at 10000 covers 8560 to 11440 inclusive.
    for (auto each = hits.lower_bound(centre - reach); each != hits.end() && each->first <= centre + reach; ++each)
        each->second.removed |= !each->second.added;
    if (const auto own = hits.find(edit.position); own != hits.end() && own->second.added)
        own->second.removed = true;
}

void applyAdd(HitsByKey& hits, const HitEdit& edit)
{
    const LaneHit fresh{.key = {edit.lane, edit.position}, .position = edit.position, .added = true};
    // An existing entry is reused: a detected hit comes back with the new velocity and length but
    // keeps its measured level and its articulation. Only an added one takes those from the edit.
    auto& hit = hits.try_emplace(edit.position, fresh).first->second;
    hit.removed = false;
    hit.velocity = edit.amount;
    hit.noteLength = noteLengthOf(edit);
    if (hit.added) {
        hit.level = edit.openness;
        hit.articulation = edit.articulation;
    }
}

void applyToHit(LaneHit& hit, const HitEdit& edit)
{
    switch (edit.kind) {
    // Without an anchor, this leaves a detected hit as it is.
    case Kind::RemoveExact: hit.removed |= hit.added || edit.anchor != map::noPosition; break;
    // Counts from the edit's position, not the hit's present one, so repeated moves do not add up.
    // Shift -64, position 1000 and value 200 give 1136.
    case Kind::Move: hit.position = hit.windowShift + edit.position + edit.value; break;
    case Kind::Velocity: hit.velocity = edit.amount; break;
    case Kind::Choice: hit.articulation = edit.articulation; break;
    case Kind::NoteLength: hit.noteLength = noteLengthOf(edit); break;
    default: break;
    }
}

/// A detected hit that no edit touched gives way to a hit moved near it, as the lane plays them: it shows as
/// removed, and comes back when the moved hit leaves. Both are compared where their capture windows end, as keys are.
void markYieldedHits(HitsByKey& hits, const std::set<std::int64_t>& edited, std::int64_t reach)
{
    // The moved hits are collected before any is marked, so the marks cannot change which ones
    // count.
    std::vector<std::int64_t> movedTo;
    for (const auto& [key, hit] : hits)
        if (const auto landsAt = hit.position - hit.windowShift; !hit.added && !hit.removed && landsAt != key)
            movedTo.push_back(landsAt);
    for (const auto to : movedTo)
        for (auto each = hits.upper_bound(to - reach); each != hits.end() && each->first < to + reach; ++each)
            each->second.removed |= !each->second.added && !edited.contains(each->first);
}

} // namespace

std::int64_t windowShiftOf(const map::HitMap& hitMap, int lane, std::int64_t position, int decimation) noexcept
{
    const int onset = hitMap.onsetIndexAt(lane, position);
    return map::isOnsetIndex(onset) ? map::windowStartOf(0, onset, decimation) : 0;
}

std::int64_t removalReach(const map::HitMap& hitMap) noexcept
{
    constexpr std::int64_t reachMs = 30;
    return hitMap.rate * reachMs / 1000;
}

std::vector<LaneHit> buildLaneHits(const map::HitMap& hitMap, map::MapKind kind, int lane, int decimation,
                                   std::span<const std::int64_t> skipped)
{
    HitsByKey hits;
    for (const auto& hit : hitMap.hitsIn(lane)) {
        // The binary search is why the skipped positions must ascend.
        if (hit.has(map::Hit::Suppressed) || std::ranges::binary_search(skipped, hit.position))
            continue;
        const auto shift = windowShiftOf(hitMap, lane, hit.position, decimation);
        hits.emplace_hint(hits.end(), hit.position,
                          LaneHit{.key = {lane, hit.position}, .position = hit.position + shift, .velocity = hit.velocity,
                                  .level = hit.openness, .windowShift = shift});
    }

    std::set<std::int64_t> edited;
    for (const auto& edit : hitMap.edits) {
        if (edit.lane != lane || edit.anchorMissing)
            continue;
        if (edit.kind == Kind::Remove) {
            applyRemove(hits, edit, removalReach(hitMap));
        } else if (edit.kind == Kind::Add) {
            // Edits other than Remove and Add need an existing hit, and without one they do
            // nothing.
            applyAdd(hits, edit);
        } else if (const auto found = hits.find(targetOf(edit)); found != hits.end()) {
            // In a kit map the shift is taken afresh at the edit's position. This has to precede
            // applyToHit(), which uses it to place the hit.
            if (edit.kind == Kind::Move && kind == map::MapKind::Kit)
                found->second.windowShift = windowShiftOf(hitMap, lane, edit.position, decimation);
            applyToHit(found->second, edit);
            if (edit.modifiesHit())
                edited.insert(found->first);
        }
    }
    markYieldedHits(hits, edited, map::retriggerGap(map::playedDedupWindow(hitMap, kind)));

    std::vector<LaneHit> list;
    list.reserve(hits.size());
    for (const auto& [position, hit] : hits)
        list.push_back(hit);
    // The map is in key order, which moved hits may no longer follow.
    std::ranges::stable_sort(list, {}, &LaneHit::position);
    return list;
}

} // namespace bt6::ui::edit::logic
