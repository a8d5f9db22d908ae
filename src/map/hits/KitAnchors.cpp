/*
 * Ties the kit map's edits to its hits. The map first anchors its edits by fingerprint; then each
 * edit that takes part looks for the hit at its former anchor or its own position, and failing
 * that for a single hit whose onset fits the one remembered for it. Such a hit overrides the
 * fingerprint's result; without one that result stands. An outcome that differs from the last one
 * traced goes to the sink, and the trace memory drops the edits that are gone.
 */
#include "map/hits/KitAnchors.h"

#include <cstdlib>
#include <set>
#include <utility>

namespace bt6::map {
namespace {

constexpr std::uint16_t anchorTraceCode = 0x343;

/// The hits whose onsets lie about where an edit's was.
struct OnsetSearch {
    std::int64_t wanted = noPosition;
    int nearCount = 0;
    int equalCount = 0;
    const Hit* near = nullptr;
    const Hit* equal = nullptr;
    std::int64_t leastDistance = -1;

    // A lone hit within the tolerance is taken even if its onset is a little off. Among several,
    // only a single one at distance 0 settles it: three near and one equal give the equal one,
    // three near and two equal give none.
    const Hit* onlyMatch() const noexcept { return nearCount == 1 ? near : equalCount == 1 ? equal : nullptr; }
};

OnsetSearch searchOnset(const HitMap& map, const HitEdit& edit)
{
    OnsetSearch search;
    const auto& memory = map.lanes[edit.lane].onsetMemory;
    if (const auto remembered = memory.find(edit.position); remembered != memory.end())
        search.wanted = windowStartOf(edit.position, remembered->second, map.factor);
    if (search.wanted < 0)
        return search;

    const auto tolerance = windowTolerance(map.rate);
    // A hit lies at the end of its window, so the range runs a whole window past the wanted onset
    // to take in a hit whose onset is its window's first sample.
    const Range reach{search.wanted - tolerance, search.wanted + windowFrames(map.factor) + tolerance};
    for (const Hit& hit : map.hitsIn(edit.lane, reach)) {
        const int index = map.onsetIndexAt(edit.lane, hit.position);
        // An unknown onset would count as the window's first sample and could match by chance.
        if (index == noOnset)
            continue;
        const auto distance = std::abs(windowStartOf(hit.position, index, map.factor) - search.wanted);
        if (search.leastDistance < 0 || distance < search.leastDistance)
            search.leastDistance = distance;
        if (distance <= tolerance) {
            ++search.nearCount;
            search.near = &hit;
        }
        if (distance == 0) {
            ++search.equalCount;
            search.equal = &hit;
        }
    }
    return search;
}

const Hit* formerHit(const HitMap& map, const HitEdit& edit, std::int64_t formerAnchor) noexcept
{
    const Hit* anchored = formerAnchor != noPosition ? map.findHitAt(edit.lane, formerAnchor) : nullptr;
    return anchored ? anchored : map.findHitAt(edit.lane, edit.position);
}

bool takesPart(const HitMap& map, const HitEdit& edit) noexcept
{
    return edit.kind != HitEditKind::Add && edit.kind != HitEditKind::RemoveExact && map.isOnTrack(edit) &&
           !edit.skipAnchoring;
}

/// Records the edit's outcome; false when it is the one traced last.
bool isNews(AnchorTrace& traced, const HitEdit& edit)
{
    const std::pair outcome{edit.anchorMissing, edit.anchor};
    const auto [entry, isFirst] = traced.try_emplace(edit.id, outcome);
    // For a new id the exchange finds the very outcome just put in, so only `isFirst` tells that
    // it is news.
    return std::exchange(entry->second, outcome) != outcome || isFirst;
}

void forgetVanishedEdits(AnchorTrace& traced, const HitMap& map)
{
    std::set<std::uint32_t> ids;
    for (const HitEdit& edit : map.edits)
        ids.insert(edit.id);
    std::erase_if(traced, [&](const auto& entry) { return !ids.contains(entry.first); });
}

} // namespace

void refineKitAnchors(HitMap& kitMap, const FeatureTrackSet& features, AnchorTrace& traced, const TraceSink& sink)
{
    // The old anchors are copied before `reanchorEdits` replaces them. The loop pairs both lists
    // by index, so the edits must keep their order and number in between.
    const auto former = kitMap.edits;
    kitMap.reanchorEdits(features.columnViews());

    for (std::size_t i = 0; i < former.size(); ++i) {
        HitEdit& edit = kitMap.edits[i];
        if (!takesPart(kitMap, edit))
            continue;

        const HitEdit byFingerprint = edit;
        const Hit* exact = formerHit(kitMap, edit, former[i].anchor);
        const auto search = searchOnset(kitMap, edit);
        if (const Hit* hit = exact ? exact : search.onlyMatch()) {
            edit.anchorTo(hit->position);
            if (!edit.has(HitEdit::FingerprintPending))
                edit.set(HitEdit::WindowMatch, false);
        }

        if (isNews(traced, edit))
            sendTrace(sink, anchorTraceCode,
                      {edit.lane, edit.id, edit.kind, edit.position, search.wanted, !byFingerprint.anchorMissing,
                       byFingerprint.anchor, !edit.anchorMissing, edit.anchor, exact != nullptr, search.nearCount,
                       search.equalCount, search.leastDistance, windowTolerance(kitMap.rate),
                       kitMap.lanes[edit.lane].hits.size()});
    }
    forgetVanishedEdits(traced, kitMap);
}

} // namespace bt6::map
