#pragma once

#include "engine/lane/SlotChain.h"
#include "engine/scan/TriggerScan.h"

#include <limits>
#include <memory>

namespace bt6::engine {

/// The stack of a lane: hands each of its hits to the slots that take it, and keeps the slots that play the same set
/// in step. Audio thread, or another while that is held out, unless stated.
class StackSlots {
public:
    StackSlots(const TriggerChain& mainChain, DetectHistory& laneHistory) noexcept
        : main(mainChain), history(laneHistory)
    {}

    /// Any thread. Null until the slot has had an instrument; the chain then lives as long as the lane.
    SlotChain* chainAt(int slot) const noexcept { return core::isStackSlot(slot) ? chains[slot].load() : nullptr; }

    /// The slot must be without a chain.
    void adopt(int slot, std::unique_ptr<SlotChain> chain) noexcept;

    /// Any thread. Calls `visit(index, chain)` for each slot that has a chain.
    template <typename Visit>
    void forEachChain(Visit visit) const
    {
        for (int slot = 0; slot < core::stackSlotCount; ++slot)
            if (SlotChain* chain = chainAt(slot))
                visit(slot, *chain);
    }

    /// Also after a change of instrument.
    void applySettings(const LaneParams& params) noexcept;

    void beginBlock(std::int64_t blockStart) noexcept;

    /// Takes the hits that the scan has just found, unless they have yet to be sorted into zones.
    void takeScan(const ScanResult& scan, const ScanBlock& block, std::int64_t levelExpiry) noexcept;
    /// Takes a hit of the track's plan. `windowEnd` is where its analysis window ends; -1 for nowhere.
    void takePlanned(const HitRecord& hit, std::int64_t windowEnd) noexcept;
    /// Takes a hit that has been sorted into a zone as it became due.
    void takeZoned(const HitRecord& hit, std::int64_t blockStart) noexcept;
    /// Takes a hit whose zone became known after it had started.
    void takeLateZoned(const HitRecord& hit, std::int64_t blockStart) noexcept;
    /// Whether a slot would want such a hit.
    bool waitsForZones() const noexcept;

    /// Takes a hit out of every slot where it starts no earlier than `heardAt`; by default wherever it starts.
    void cancel(const HitRecord& hit, std::int64_t heardAt = std::numeric_limits<std::int64_t>::min()) noexcept;

    /// Whether the lane's own instrument leaves this hit to the stack.
    bool standsInFor(const HitRecord& hit) const noexcept { return hasUnboundSlot || isClaimed(hit.zone); }

    /// Settles what each slot starts in this segment. Of `laneHits`, it takes those from MIDI.
    void startVoices(std::span<const HitRecord> laneHits, const ScanBlock& block) noexcept;
    /// The slots that have an instrument.
    std::span<SlotChain* const> active() const noexcept { return playing; }

private:
    bool isClaimed(int zone) const noexcept { return (claimedZones & zoneBit(zone)) != 0; }
    bool isBoundToLaneMode(const SlotChain& slot) const noexcept;
    bool serves(const SlotChain& slot, const HitRecord& hit) const noexcept;

    std::optional<HitRecord> beginConfirm(SlotChain& slot, const HitRecord& lead) noexcept;
    std::optional<HitRecord> pickFor(SlotChain& slot, const HitRecord& lead) noexcept;
    int sharedPick(const SlotChain& slot, const HitRecord& lead, int row, int column) const noexcept;
    void adoptSharedPolarity(SlotChain& slot) const noexcept;
    void confirmCandidates(const ScanResult& scan, const ScanBlock& block) noexcept;
    void confirmDue(SlotChain& slot, const HitRecord& lead, std::int64_t blockStart) noexcept;

    const TriggerChain& main;
    DetectHistory& history;
    std::array<std::unique_ptr<SlotChain>, core::stackSlotCount> owned;
    std::array<std::atomic<SlotChain*>, core::stackSlotCount> chains{};
    core::FixedList<SlotChain*, core::stackSlotCount> playing;
    bool hasUnboundSlot = false;
    unsigned claimedZones = 0; ///< served by class slots
};

} // namespace bt6::engine
