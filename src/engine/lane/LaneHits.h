#pragma once

#include "dsp/strip/HitGate.h"
#include "engine/lane/StackSlots.h"

namespace bt6::engine {

/// The hits that a lane starts in the present segment, while the stages between detection and playback add to them,
/// take from them and sort them into zones. Audio thread.
class LaneHits {
public:
    LaneHits(TriggerChain& mainChain, StackSlots& laneStack, dsp::HitGate& stealthGate) noexcept
        : chain(mainChain), stack(laneStack), stealth(stealthGate)
    {}

    /// By `blockOffset`.
    std::span<HitRecord> all() noexcept { return hits; }
    std::span<const HitRecord> all() const noexcept { return hits; }

    /// Also forgets the hits that wait for a later segment.
    void reset() noexcept;

    /// Begins a segment. With stealth on, each hit first waits for the original to fade.
    void takeScanned(std::span<const HitRecord> scanned, int frames) noexcept;

    bool insertHit(const HitRecord& hit) noexcept { return hits.insertSorted(hit, &HitRecord::blockOffset); }

    /// Adds a hit of the track's plan, for the stack too. `windowEnd` is where its analysis window ends, or -1.
    void addHitToStack(HitRecord hit, std::int64_t windowEnd) noexcept;

    /// Takes out the hits that `isVoid`, in the stack too.
    template <typename IsVoid>
    void cancelIf(IsVoid isVoid) noexcept
    {
        hits.eraseIf([&](const HitRecord& hit) {
            if (!isVoid(hit))
                return false;
            stack.cancel(hit);
            return true;
        });
    }

    /// Takes out the hits that `isHeld`, which the stack goes on with.
    template <typename IsHeld>
    void holdIf(IsHeld isHeld) noexcept
    {
        hits.eraseIf(isHeld);
    }

    /// Sorts into zones the hits for which `measure(hit)` gives an articulation value, -1 included.
    template <typename Measure>
    void reroute(const ScanBlock& block, Measure measure) noexcept
    {
        hits.eraseIf([&](HitRecord& hit) {
            const std::optional<float> value = measure(hit);
            return value && rerouteHit(hit, *value, block);
        });
        delayed.releaseInto(block, hits);
        for (const HitRecord& hit : lateInSegment)
            insertHit(hit);
        lateInSegment.clear();
    }

    /// Gives the stack the hits that could not be sorted when they started, once `measure(hit)` gives a value.
    template <typename Measure>
    void routeAwaited(std::int64_t blockStart, Measure measure) noexcept
    {
        awaitingZone.eraseIf([&](HitRecord& hit) {
            const std::optional<float> value = measure(hit);
            if (value >= 0.0f && chain.routesZones()) {
                hit.zone = static_cast<std::int8_t>(chain.routing().zoneFor(*value));
                hit.hatIndex = static_cast<std::int8_t>(chain.hatIndexOf(hit));
                stack.takeLateZoned(hit, blockStart);
            }
            return value.has_value();
        });
    }

private:
    bool rerouteHit(HitRecord& hit, float zoneValue, const ScanBlock& block) noexcept;

    TriggerChain& chain;
    StackSlots& stack;
    dsp::HitGate& stealth;

    core::FixedList<HitRecord, 64> hits;
    core::FixedList<HitRecord, dsp::HitGate::maxPendingHits> awaitingFade;
    WaitingHits<16> delayed;                      ///< their new sample starts later than the one first chosen
    core::FixedList<HitRecord, 64> lateInSegment; ///< put off while `delayed` was full: they start in this segment
    core::FixedList<HitRecord, 16> awaitingZone;
};

} // namespace bt6::engine
