/*
 * Thins out a lane's detected hits. suppressDuplicates() drops repeats of a stroke and flams, and
 * yieldToMovedHits() drops hits too close to where another was moved. Both take their distances
 * from a DedupWindow, which is derived from the map's rate and factor and, unless the gap is
 * fixed, its minimum gap. Both mark hits first and compact the list afterwards, because the checks
 * use addresses or sorted positions in the unchanged list. Added hits are never dropped.
 */
#include "map/pass/Duplicates.h"

#include <algorithm>
#include <ranges>

namespace bt6::map {
namespace {

constexpr float shortestGapMs = 20.0f;

/// A hit is judged two hops after its peak.
constexpr std::int64_t decisionDelay = 2 * dsp::hopLength;

int rateOf(const HitMap& map) noexcept
{
    return map.rate > 0 ? map.rate : defaultRate;
}

/// The hits kept so far, against which the next is judged.
class KeptHits {
public:
    explicit KeptHits(const DedupWindow& dedupWindow) noexcept : window(dedupWindow) {}

    void add(const LaneHit& hit) { kept.push_back(&hit); }

    bool repeats(const LaneHit& first, const LaneHit& second) const noexcept
    {
        return window.isDuplicate(first.sourcePosition, first.windowStart(window.factor), second.sourcePosition,
                                  second.windowStart(window.factor));
    }

    // Only the latest kept hit counts. A dropped hit is never added, so the next one is still
    // judged against the stroke before it.
    bool isDuplicate(const LaneHit& hit) const noexcept { return !kept.empty() && repeats(*kept.back(), hit); }

    bool isFlam(const LaneHit& hit) const noexcept
    {
        if (window.flamGap <= 0)
            return false;
        // With a window of 100 and a flam gap of 2000, a hit at 3000 has its peak at 2900. A kept
        // hit at 1000 without an onset reaches to 3000, so this is a flam; a hit at 3200, with its
        // peak at 3100, is not.
        const auto peak = hit.sourcePosition - window.window;
        for (const LaneHit* earlier : std::views::reverse(kept))
            if (earlier->sourcePosition < peak)
                return peak < flamStart(*earlier) + window.flamGap;
        return false;
    }

    /// Whether one of the following hits is the same stroke and carries an edit.
    bool yieldsToEdit(const LaneHit& hit, std::span<const LaneHit* const> following) const noexcept
    {
        for (const LaneHit* later : following) {
            // The hits come in detected order, so no later one can be within reach either.
            if (later->sourcePosition > hit.sourcePosition + window.lookAheadSpan())
                break;
            if (later->edited && repeats(hit, *later))
                return true;
        }
        return false;
    }

private:
    std::int64_t flamStart(const LaneHit& hit) const noexcept
    {
        return isOnsetIndex(hit.onsetIndex) ? hit.windowStart(window.factor) : hit.sourcePosition;
    }

    const DedupWindow& window;
    std::vector<const LaneHit*> kept;
};

std::vector<const LaneHit*> inDetectedOrder(const std::vector<LaneHit>& laneHits)
{
    std::vector<const LaneHit*> detected;
    for (const LaneHit& hit : laneHits)
        if (hit.source)
            detected.push_back(&hit);
    // Edits can change `position`, so the order of detection has to come from `sourcePosition`.
    std::ranges::stable_sort(detected, {}, &LaneHit::sourcePosition);
    return detected;
}

bool isMoved(const LaneHit& hit) noexcept
{
    return hit.source != nullptr && !hit.removed && hit.position != hit.sourcePosition;
}

} // namespace

DedupWindow makeDedupWindow(const HitMap& map, bool flam) noexcept
{
    const std::int64_t factor = std::max(map.factor, 1);
    const float secondsPerSample = static_cast<float>(factor) / static_cast<float>(rateOf(map));
    // Rounds down to whole analysis samples before scaling back: 20 ms at 44100 with a factor of 4
    // is 220.5 samples, hence 220, or 880 frames.
    const auto frames = [&](float ms) { return factor * static_cast<std::int64_t>(ms / 1000.0f / secondsPerSample); };
    const auto gap = frames(std::max(shortestGapMs, map.minGapMs));
    // With a map gap of 50 ms, `flam` makes 20 ms the duplicate gap and 50 ms the flam gap.
    // Without it, 50 ms is the duplicate gap and isFlam() finds nothing.
    return {.minGap = flam ? frames(shortestGapMs) : gap,
            .window = factor * decisionDelay,
            .factor = factor,
            .flamGap = flam ? gap : 0,
            .flam = flam};
}

DedupWindow makeFixedDedupWindow(const HitMap& map) noexcept
{
    return {.factor = std::max(map.factor, 1), .fixedGap = windowTolerance(rateOf(map))};
}

DedupWindow playedDedupWindow(const HitMap& map, MapKind kind) noexcept
{
    return kind == MapKind::Kit ? makeFixedDedupWindow(map) : makeDedupWindow(map, true);
}

std::int64_t retriggerGap(const DedupWindow& window) noexcept
{
    return window.fixedGap > 0 ? window.fixedGap : std::max(window.minGap, window.flamGap);
}

int suppressDuplicates(std::vector<LaneHit>& laneHits, const DedupWindow& window, std::vector<LaneHit>* flams)
{
    if (window.minGap <= 0 && window.fixedGap <= 0)
        return 0;

    const auto detected = inDetectedOrder(laneHits);
    std::vector<bool> dropped(laneHits.size());
    KeptHits kept(window);
    int duplicates = 0;
    for (std::size_t i = 0; i < detected.size(); ++i) {
        const LaneHit& hit = *detected[i];
        // The loop runs in detected order, so the hit's index in `laneHits` is recovered from its
        // address.
        const auto index = static_cast<std::size_t>(&hit - laneHits.data());
        if (hit.removed) {
            // A hit that the user deleted still suppresses its own echo.
            if (!kept.isDuplicate(hit) && !kept.isFlam(hit))
                kept.add(hit);
        } else if (hit.edited) {
            kept.add(hit);
        } else if (kept.isDuplicate(hit) || kept.yieldsToEdit(hit, std::span(detected).subspan(i + 1))) {
            // Tested before the flam check, so a hit that is both is counted as a duplicate and
            // not passed on in `flams`.
            dropped[index] = true;
            ++duplicates;
        } else if (kept.isFlam(hit)) {
            dropped[index] = true;
            if (flams)
                flams->push_back(hit);
        } else {
            kept.add(hit);
        }
    }

    std::size_t survivors = 0;
    for (std::size_t i = 0; i < laneHits.size(); ++i)
        if (!dropped[i])
            laneHits[survivors++] = laneHits[i];
    laneHits.resize(survivors);
    return duplicates;
}

int yieldToMovedHits(std::vector<LaneHit>& laneHits, const DedupWindow& window)
{
    const auto gap = retriggerGap(window);
    if (gap <= 0 || std::ranges::none_of(laneHits, isMoved))
        return 0;

    std::vector<bool> dropped(laneHits.size());
    for (const LaneHit& moved : laneHits) {
        if (!isMoved(moved))
            continue;
        // Needs `laneHits` sorted by `position`. Both ends are left out: with a gap of 960 and a
        // hit moved to 10000, hits from 9041 to 10959 are in range. So is the moved hit itself,
        // which stays because of its `edited` flag.
        const auto first = std::ranges::upper_bound(laneHits, moved.position - gap, {}, &LaneHit::position);
        const auto last = std::ranges::lower_bound(laneHits, moved.position + gap, {}, &LaneHit::position);
        for (auto hit = first; hit != last; ++hit)
            if (hit->source != nullptr && !hit->edited && !hit->removed)
                dropped[static_cast<std::size_t>(hit - laneHits.begin())] = true;
    }

    int yielded = 0;
    std::size_t survivors = 0;
    for (std::size_t i = 0; i < laneHits.size(); ++i) {
        if (dropped[i])
            ++yielded;
        else
            laneHits[survivors++] = laneHits[i];
    }
    laneHits.resize(survivors);
    return yielded;
}

} // namespace bt6::map
