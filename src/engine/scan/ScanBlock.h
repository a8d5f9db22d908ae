#pragma once

#include "core/FixedList.h"
#include "engine/hits/HitRecord.h"
#include "engine/plan/PlanView.h"

namespace bt6::engine {

/// Where a segment lies, on the lane's clock and on the host's timeline, and what the track's plan says there.
struct ScanBlock {
    std::int64_t start = 0;
    int frames = 0;
    std::int64_t trackPos = -1; ///< -1 while the transport stands
    PlanView plan;

    std::int64_t end() const noexcept { return start + frames; }
    int offsetOf(std::int64_t position) const noexcept { return static_cast<int>(std::max(position, start) - start); }

    /// -1 when there is no such place on the timeline.
    std::int64_t toTrack(std::int64_t position) const noexcept
    {
        return trackPos < 0 ? -1 : std::max<std::int64_t>(-1, position - start + trackPos);
    }

    std::int64_t fromTrack(std::int64_t trackPosition) const noexcept { return trackPosition - trackPos + start; }
};

/// The hits that start in a segment, by `blockOffset`.
using ScanHits = core::FixedList<HitRecord, 128>;

/// Hits that know their start and wait for it.
template <std::size_t Capacity>
class WaitingHits {
public:
    bool add(const HitRecord& hit) noexcept { return hits.insertSorted(hit, &HitRecord::playPos); }
    void clear() noexcept { hits.clear(); }
    bool empty() const noexcept { return hits.empty(); }

    /// Hands `start` those that are due, with their `blockOffset`; an overdue one starts at once.
    template <typename Start>
    void release(const ScanBlock& block, Start start) noexcept
    {
        hits.eraseIf([&](HitRecord& hit) {
            if (hit.playPos >= block.end())
                return false;
            hit.blockOffset = block.offsetOf(hit.playPos);
            start(hit);
            return true;
        });
    }

    void releaseInto(const ScanBlock& block, auto& due) noexcept
    {
        release(block, [&due](const HitRecord& hit) { due.insertSorted(hit, &HitRecord::blockOffset); });
    }

private:
    core::FixedList<HitRecord, Capacity> hits;
};

/// Moves a start that is too early up to `earliest`, by leaving out the beginning of the sample.
inline void startNoEarlierThan(HitRecord& hit, std::int64_t earliest) noexcept
{
    if (hit.playPos >= earliest)
        return;
    hit.startTrim = static_cast<int>(earliest - hit.playPos);
    hit.playPos = earliest;
}

} // namespace bt6::engine
