/*
 * Collects the pitched tom hits in two steps. The edits that still have their hits are first
 * gathered in the order in which they were made, then the detected hits are filtered by them, by
 * pitch, by the excluded positions and by the lane's floors. Hits added by hand skip those last
 * two tests and are merged in at the end.
 */
#include "map/hits/TomPitchPoints.h"

#include <cmath>
#include <set>

namespace bt6::map {
namespace {

bool isTomPitch(float pitchHz, float referenceHz) noexcept
{
    return pitchHz > 0.0f && std::isfinite(pitchHz) && !isAtReferencePitch(pitchHz, referenceHz);
}

/// What the user has done to the toms.
struct TomEdits {
    std::vector<TomPitchPoint> added;
    // Holds the edits' own positions and reaches hits around them, whereas `removedExactly` and
    // `strengths` are keyed by the anchor.
    std::set<std::int64_t> removedNear;
    std::set<std::int64_t> removedExactly;
    std::map<std::int64_t, float> strengths;

    // Must be called in the order of the edits: a removal erases only points added before it, so
    // one added again later stays, and the last strength given to a hit counts.
    void note(const HitEdit& edit, float referenceHz)
    {
        const bool anchored = edit.anchor != noPosition;
        if (edit.kind == HitEditKind::Add && isTomPitch(edit.openness, referenceHz))
            added.push_back({edit.position, edit.openness});
        else if (edit.kind == HitEditKind::Velocity && anchored)
            strengths[edit.anchor] = std::max(0.0f, edit.amount);
        else if (edit.kind == HitEditKind::RemoveExact && anchored)
            removedExactly.insert(edit.anchor);
        else if (edit.kind == HitEditKind::RemoveExact || edit.kind == HitEditKind::Remove)
            std::erase_if(added, [&](const TomPitchPoint& point) { return point.position == edit.position; });

        if (edit.kind == HitEditKind::Remove)
            removedNear.insert(edit.position);
    }

    bool removes(const Hit& hit, std::int64_t reach) const noexcept
    {
        // The bounds differ when some removal lies within reach, both ends included. At 44100 the
        // reach is 1323 frames, so a removal at 11323 takes out a hit at 10000, and one at 11324
        // does not.
        return removedExactly.contains(hit.position) ||
               removedNear.lower_bound(hit.position - reach) != removedNear.upper_bound(hit.position + reach);
    }

    float strengthOf(const Hit& hit) const noexcept
    {
        const auto edited = strengths.find(hit.position);
        return edited != strengths.end() ? edited->second : hit.strength;
    }
};

} // namespace

bool isAtReferencePitch(float pitchHz, float referenceHz) noexcept
{
    constexpr float toleranceSemitones = 1.5f;
    // For a reference of 100 Hz this spans about 91.7 to 109.1 Hz. Without a known reference
    // nothing matches, so no hit is left out as the kick.
    return referenceHz > 0.0f && pitchHz > 0.0f &&
           std::abs(12.0f * std::log2(pitchHz / referenceHz)) <= toleranceSemitones;
}

std::vector<TomPitchPoint> collectTomPitchPoints(const HitMap& map, std::span<const std::int64_t> excluded,
                                                 float threshold, float referenceHz, std::int64_t knownUntil)
{
    if (!map.laneEnabled[core::lanes::Toms])
        return {};

    TomEdits edits;
    for (const HitEdit& edit : map.edits)
        if (edit.lane == core::lanes::Toms && !edit.anchorMissing)
            edits.note(edit, referenceHz);

    // The floors are built from the detected strengths. An edited strength is compared with its
    // hit's floor but does not shift the floors of other hits.
    const LaneFloors floors{map.hitsIn(core::lanes::Toms), threshold, map.rate, knownUntil};
    std::vector<TomPitchPoint> points;
    for (const Hit& hit : map.hitsIn(core::lanes::Toms))
        if (isTomPitch(hit.openness, referenceHz) && !hit.has(Hit::Suppressed) &&
            !std::ranges::binary_search(excluded, hit.position) && !edits.removes(hit, editReach(map.rate)) &&
            edits.strengthOf(hit) >= floors.at(hit.position, edits.strengthOf(hit)))
            points.push_back({hit.position, hit.openness});

    points.insert(points.end(), edits.added.begin(), edits.added.end());
    // At equal positions the detected hit stays ahead of the added one, as it was put in first.
    std::ranges::stable_sort(points, {}, &TomPitchPoint::position);
    return points;
}

} // namespace bt6::map
