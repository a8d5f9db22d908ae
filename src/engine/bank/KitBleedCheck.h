#pragma once

#include "dsp/detect/CrossLaneState.h"
#include "engine/LaneInputSet.h"
#include "engine/lane/Lane.h"

namespace bt6::engine {

/// In kit mode, removes the quiet hits that are only what the separator left of a louder drum in another stem.
/// Audio thread. `prepare` is not.
class KitBleedCheck {
public:
    explicit KitBleedCheck(core::PerLane<Lane>& bankLanes) noexcept : allLanes(bankLanes) {}

    void prepare(double sampleRate);
    void reset() noexcept;
    void dropHeldHit(int lane) noexcept { held[lane].reset(); }

    /// After detection: takes note of every lane's levels and hits.
    void record(const LaneInputSet& inputs, std::int64_t segmentStart) noexcept;
    /// Once all the segment's hits are known.
    void checkKitBleed() noexcept;

    /// The hits that it has removed, for the track map to drain.
    core::SpscRing<SuppressionMark, 256> suppressed;

private:
    std::int64_t positionOf(int lane, const HitRecord& hit) const noexcept;
    CrossLaneState::Bleed judge(int lane, const HitRecord& hit) const noexcept;
    void checkLane(int lane) noexcept;

    core::PerLane<Lane>& allLanes;
    CrossLaneState levels;
    std::int64_t laneToKit = 0;
    std::int64_t peakFrames = 0;
    core::PerLane<std::optional<HitRecord>> held;
};

} // namespace bt6::engine
