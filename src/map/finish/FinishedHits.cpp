/*
 * Swaps a lane's hits for those of a finished result, range by range, and stores their capture
 * windows in the ring. The old hit at each position is looked up before the range is replaced,
 * since its alignment and serial could not be carried over afterwards.
 */
#include "map/finish/FinishedHits.h"

namespace bt6::map::finish {
namespace {

void inherit(Hit& hit, std::span<const float> window, const Hit& old, const core::SerialRing& ring) noexcept
{
    // The old serial is kept only while the ring still holds its window and the samples match
    // exactly.
    if (!ring.holdsWindowOf(old) || !std::ranges::equal(window, ring.windowOf(old.captureSerial)))
        return;
    hit.takeAlignment(old);
    hit.captureSerial = old.captureSerial;
    if (hit.openness < 0.0f)
        hit.openness = old.openness;
}

} // namespace

Replacement takeFinishedHits(HitMap& map, core::SerialRing& ring, int lane, const Fst6& result, const RangeSet& ranges,
                             std::int64_t knownUntil)
{
    Replacement replacement;
    if (ranges.empty())
        return replacement;
    const auto tag = static_cast<std::uint32_t>(++map.passOption);
    for (const Range range : ranges) {
        std::vector<Hit> hits;
        for (std::size_t i = 0; i < result.hits.size(); ++i) {
            if (!range.contains(result.hits[i].position))
                continue;
            Hit& hit = hits.emplace_back(result.hits[i]);
            const auto window = result.captureWindow(i);
            if (const Hit* old = map.findHitAt(lane, hit.position))
                inherit(hit, window, *old, ring);
            // A serial other than 0 was inherited, so its window is not pushed a second time.
            if (window.empty())
                replacement.windowsMissing = true;
            else if (hit.captureSerial == 0)
                hit.captureSerial = ring.push(lane, hit.position, window);
        }
        map.replaceHitsInRange(lane, hits, tag, range);
    }
    map.dropHitsUnderFloor(lane, knownUntil);
    // Counted from the map, after the floor has removed hits.
    for (const Range range : ranges)
        replacement.hits += static_cast<int>(map.hitsIn(lane, range).size());
    return replacement;
}

} // namespace bt6::map::finish
