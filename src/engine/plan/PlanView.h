#pragma once

#include "engine/plan/TriggerPlan.h"

#include <optional>
#include <span>

namespace bt6::engine {

/// Which instrument a lane plays and with which detection settings. Both numbers only ever rise.
struct LaneIdentity {
    std::int64_t instrumentId = 0;
    std::int64_t generation = 0;

    bool operator==(const LaneIdentity&) const = default;
};

/// What the user's edits say about one live hit.
struct MapEdits {
    bool suppress = false;
    std::optional<float> level;
    int sampleId = 0;
    int zone = -1;
    std::optional<int> hint;
    std::int64_t shift = 0; ///< frames to move the hit by
};

/// One lane's questions to the track's plan, in positions at the engine's rate. Without a plan, nothing is known and
/// nothing is covered. Never allocates.
class PlanView {
public:
    PlanView() = default;
    PlanView(const map::TriggerPlan* trackPlan, int laneIndex) noexcept
        : plan(trackPlan), lane(static_cast<std::size_t>(laneIndex))
    {}

    explicit operator bool() const noexcept { return plan != nullptr; }
    const map::TriggerPlan* operator->() const noexcept { return plan; }

    /// The instrument whose samples the plan names; null when it does not say.
    const Instrument* instrument() const noexcept { return plan != nullptr ? plan->laneInstruments[lane] : nullptr; }
    bool wasMadeFor(LaneIdentity identity) const noexcept;
    bool wasMeasuredFlipped() const noexcept { return plan->polarity[lane]; }

    /// The triggers that start from `start` up to `end`.
    std::span<const map::PlanTrigger> triggersStartingIn(std::int64_t start, std::int64_t end) const noexcept;
    /// The triggers among which are all those whose hit lies from `start` up to `end`.
    std::span<const map::PlanTrigger> triggersAround(std::int64_t start, std::int64_t end) const noexcept;
    /// The hits to align live that lie from `start` up to `end`.
    std::span<const map::PlanTrigger> secondaryIn(std::int64_t start, std::int64_t end) const noexcept;

    /// Whether the plan still has this hit as it was detected. `key` is on the plan's own timeline.
    bool hasUnchangedHit(map::HitKey key) const noexcept;
    /// Whether the plan has the hit detected at `position` (on its own timeline) as it was detected, untouched by edits.
    bool hasUnchangedHitAt(std::int64_t position) const noexcept;

    /// Whether the plan knows a live hit as one that it plays itself; none when it does not know the hit.
    std::optional<bool> matchLiveHit(std::int64_t mapPos, std::int64_t mapWindowPos) const noexcept;
    /// The captured hit that a live hit is, by `matchLiveHit`'s rule; null when the plan does not know it. Its
    /// positions are on the plan's timeline.
    const map::PlanCaptureWindow* capturedHitOf(std::int64_t mapPos, std::int64_t mapWindowPos) const noexcept;
    /// The captured hit that a live hit which `capturedHitOf` does not know would be if the take had moved: the one
    /// whose onset lies nearest the live hit's, no more than `reach` frames off it and under half as far as the
    /// captured hits beside it, so that a take moved by so much pairs none of its strokes with a neighbour. Null when
    /// the live hit's onset is not known.
    const map::PlanCaptureWindow* movedHitOf(std::int64_t mapPos, std::int64_t mapWindowPos,
                                             std::int64_t reach) const noexcept;
    /// Whether the plan has yet to measure the captured hit and holds no trigger of it meanwhile.
    bool awaitsMeasureOf(const map::PlanCaptureWindow& captured) const noexcept;
    /// How many frames a live hit's onset lies after that of the captured hit it was paired with.
    std::int64_t onsetShift(const map::PlanCaptureWindow& captured, std::int64_t mapPos,
                            std::int64_t mapWindowPos) const noexcept;
    bool isAnalysed(std::int64_t mapPos, std::int64_t mapWindowPos) const noexcept;
    /// Whether a live hit is one that the user moved, which the plan plays at its new place.
    bool coversLiveHit(std::int64_t mapPos, std::int64_t mapWindowPos, LaneIdentity identity) const noexcept;

    MapEdits editsAt(std::int64_t mapPos, std::int64_t mapWindowPos) const noexcept;

private:
    std::int64_t liveOnset(std::int64_t position, std::int64_t mapWindowPos) const noexcept
    {
        return mapWindowPos >= 0 ? plan->toPlan(mapWindowPos) : plan->window.unknownStart(position);
    }
    std::int64_t toPlanIfKnown(std::int64_t position) const noexcept
    {
        return position < 0 ? -1 : plan->toPlan(position);
    }

    const map::TriggerPlan* plan = nullptr;
    std::size_t lane = 0;
};

} // namespace bt6::engine
