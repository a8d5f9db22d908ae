#pragma once

#include "core/FixedList.h"
#include "engine/hits/HitRecord.h"
#include "engine/hits/SynthLeadEvent.h"

#include <optional>
#include <span>

namespace bt6::engine {

/// Holds a chain's measured hits until their start falls into a block, and keeps the starts in strict order.
/// A hit is pending until the input has passed its aligned position; a newer hit replaces a pending one.
/// Audio thread.
class HitScheduler {
public:
    using DueHits = core::FixedList<HitRecord, 64>;

    /// The frames that a sample with this onset can still be delayed by; negative when it is bound to be late.
    std::int64_t budgetFor(int sampleOnset) const noexcept
    {
        return lookahead - extraDelay - windowDelay - sampleOnset;
    }
    /// Where a measured hit's sample starts with the whole budget, which may lie before its aligned position.
    std::int64_t startWithBudget(const HitRecord& hit) const noexcept
    {
        return hit.hitPos + hit.alignShift + budgetFor(hit.sampleOnset);
    }

    /// Sets a measured hit's `alignedPos`, `delayUsed` and `playPos` from its `hitPos`, `alignShift` and
    /// `sampleOnset`, with `delaySpent` frames of the look-ahead spent elsewhere. A hit placed by its onset carries
    /// that onset's place in its window as `alignShift`, so it waits a window past its onset, which the budget takes
    /// back. Where the budget falls short, as where the analysis window outlasts the look-ahead at a low rate, the
    /// shortfall comes out of that shift: the sample still starts where the onset asks, and no earlier than the hit
    /// was heard.
    void place(HitRecord& hit, std::int64_t delaySpent) const noexcept;

    /// Forgets every hit.
    void clear() noexcept;
    void beginBlock(std::int64_t start) noexcept;

    void submit(const HitRecord& hit) noexcept { pending = hit; }

    /// Moves hits on up to `position`. True when a pending hit was taken for good.
    bool advance(std::int64_t position) noexcept;

    /// The hits that start in the block.
    DueHits& collectDue(int frames) noexcept;
    /// The synth leads that start in the block; valid after `collectDue`.
    std::span<const SynthLeadEvent> emittedLeads() const noexcept { return dueLeads; }

    /// Removes a hit, by its map position or, lacking one, by its position, where it starts no earlier than
    /// `heardAt`, the input position at which it is taken back: one that started before then plays at any block size.
    /// Returns whether it removed one.
    bool cancelHit(std::int64_t hitPos, std::int64_t mapPos, std::int64_t heardAt) noexcept;
    /// Whether the hit's synth lead began before `heardAt`; the hit has started with it.
    bool leadHasSounded(std::int64_t hitPos, std::int64_t mapPos, std::int64_t heardAt) const noexcept;

    std::int64_t lookahead = 0;
    std::int64_t extraDelay = 0;  ///< spent after the scheduler, by the stealth fade
    std::int64_t windowDelay = 0; ///< spent before it, on hearing the analysis window
    int synthLead = 0;            ///< frames by which the synth starts before the sample

private:
    struct WaitingLead {
        std::int64_t time = 0;
        std::int64_t hitPos = 0;
        SynthLeadEvent event;
    };

    static constexpr std::size_t queueLength = 8;

    bool acceptPending() noexcept;
    void releaseArmed() noexcept;

    std::optional<HitRecord> pending;
    core::FixedList<HitRecord, 1 + queueLength> waiting; ///< the first one is armed
    std::int64_t blockStart = 0;
    DueHits due;
    core::FixedList<WaitingLead, 16> leads;
    core::FixedList<SynthLeadEvent, 64> dueLeads;
    core::FixedList<WaitingLead, 16> soundedLeads; ///< gone out while their hits wait
};

} // namespace bt6::engine
