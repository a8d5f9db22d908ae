/*
 * Gathers the hits that start in a segment. `takeScanned` begins the list anew, so hits that
 * `addHitToStack` inserts must come after it or be lost. With stealth on, a scanned hit first
 * waits for the gate's fade; `rerouteHit` can later put a hit off or move it within its segment.
 */
#include "engine/lane/LaneHits.h"

namespace bt6::engine {

void LaneHits::reset() noexcept
{
    hits.clear();
    awaitingFade.clear();
    delayed.clear();
    lateInSegment.clear();
    awaitingZone.clear();
}

void LaneHits::takeScanned(std::span<const HitRecord> scanned, int frames) noexcept
{
    hits.clear();
    if (!stealth.isOn()) {
        // With stealth off no fade will release the hits still waiting, so they are dropped.
        awaitingFade.clear();
        for (const auto& hit : scanned)
            hits.push(hit);
        return;
    }

    std::array<int, 64> offsets;
    std::array<bool, offsets.size()> accepted;
    std::array<int, dsp::HitGate::maxPendingHits> faded;
    scanned = scanned.first(std::min(scanned.size(), offsets.size()));
    std::ranges::transform(scanned, offsets.begin(), &HitRecord::blockOffset);
    const auto fadedCount = stealth.scheduleHits(std::span(offsets).first(scanned.size()), frames, faded,
                                                 std::span(accepted).first(scanned.size()));
    for (std::size_t i = 0; i < scanned.size(); ++i)
        if (accepted[i])
            awaitingFade.push(scanned[i]);
    // Finished fades are matched to waiting hits by order alone, so both queues must keep the same
    // sequence. With a fade of 96 samples, a `playPos` of 1000 becomes 1096.
    for (std::size_t i = 0; i < fadedCount && !awaitingFade.empty(); ++i) {
        HitRecord& hit = awaitingFade.front();
        hit.blockOffset = faded[i];
        hit.playPos += stealth.fadeSamples();
        hits.push(hit);
        awaitingFade.erase(&hit);
    }
}

void LaneHits::addHitToStack(HitRecord hit, std::int64_t windowEnd) noexcept
{
    stealth.keyHandledHit(hit.blockOffset);
    // A zone the chain lacks is discarded first, because below a given zone of 0 or more overrides
    // the one routed from `zoneValue`.
    if (!chain.isZone(hit.givenZone))
        hit.givenZone = StackRouting::noZone;
    if (chain.routing().enabled)
        hit.zone =
            static_cast<std::int8_t>(hit.givenZone >= 0 ? hit.givenZone : chain.routing().zoneFor(hit.zoneValue));
    hit.hatIndex = static_cast<std::int8_t>(chain.hatIndexOf(hit));
    stack.takePlanned(hit, windowEnd);
    insertHit(hit);
}

/// True when the hit has been put off.
bool LaneHits::rerouteHit(HitRecord& hit, float zoneValue, const ScanBlock& block) noexcept
{
    const int delay = chain.rerouteHit(hit, zoneValue, stealth.isOn());
    hit.hatIndex = static_cast<std::int8_t>(chain.hatIndexOf(hit));
    stack.takeZoned(hit, block.start);
    if (hit.zone < 0 && stack.waitsForZones())
        awaitingZone.push(hit);
    if (delay <= 0 || delayed.add(hit))
        return delay > 0;

    // With no room to wait, it starts in this segment after all, on its last frame at the latest.
    hit.playPos = std::min(hit.playPos, block.end() - 1);
    // Recomputed after the clamp: if the block ends at 512, a `playPos` of 530 becomes 511, and an
    // `alignedPos` of 480 gives 31.
    hit.delayUsed = static_cast<int>(hit.playPos - hit.alignedPos);
    hit.blockOffset = block.offsetOf(hit.playPos);
    lateInSegment.push(hit);
    return true;
}

} // namespace bt6::engine
