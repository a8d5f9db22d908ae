#pragma once

#include "core/Lane.h"
#include "core/RangeSet.h"
#include "engine/plan/DedupWindow.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <vector>

namespace bt6 {
class Instrument;
}

namespace bt6::map {

/// One sample that a plan plays.
struct PlanTrigger {
    std::int64_t position = 0;
    int preRoll = 0; ///< the sample starts at `position - preRoll`
    int sample = 0;  ///< from 1; 0 for none
    float velocity = 0.0f;
    std::uint8_t lane = 0;
    float rawVelocity = 0.0f; ///< before the cap at 1
    float fraction = 0.0f;    ///< sub-frame rest of the alignment
    bool added = false;       ///< by the user, not detected
    int optionValue = 0;
    float openness = -1.0f;
    std::int16_t slot = 0; ///< articulation column 1..16
    bool usedAltVelocity = false;
    float strength = 0.0f;
    std::int64_t sourcePosition = 0; ///< where the hit was detected, or added
    std::uint32_t tag = 0;
    bool confirmed = false;    ///< a secondary entry that only repeats a main one
    int sessionValue = 0;      ///< frames to skip at the start of the sample
    int attack = 0;            ///< frames at the engine's rate from the start of the sample to the foot of its attack
    bool sessionAdded = false; ///< replays a live hit, so it holds only while the lane's instrument and settings do
    bool flagged = false;      ///< of no use for judging polarity
    std::int8_t articulation = -1;
    std::int8_t zone = -1;
    std::uint32_t editId = 0;

    std::int64_t triggerTime() const noexcept { return position - preRoll; }
    /// Frames from where the sample starts playing to its attack, at the engine's rate.
    int attackDelay() const noexcept { return std::max(attack - sessionValue, 0); }

    bool operator==(const PlanTrigger&) const = default;
};

/// Names one hit of the map.
struct HitKey {
    std::int64_t position = 0;
    std::uint32_t tag = 0;

    auto operator<=>(const HitKey&) const = default;
};

/// Where a detected hit was captured, for telling whether a live hit is the same one.
struct PlanCaptureWindow {
    std::int64_t position = 0;
    std::int64_t windowStart = 0;
    bool inCoverage = false; ///< the plan plays it, so the live hit must not sound

    bool operator==(const PlanCaptureWindow&) const = default;
};

enum class HitEditKind : std::uint8_t {
    Remove,     ///< the detected hits within 30 ms, and added ones at exactly the position
    Add,        ///< `amount` is the velocity and `value` the note length
    Move,       ///< by `value` frames
    Velocity,   ///< to `amount`
    Choice,     ///< plays sample `value`, counted from 1; 0 for the automatic choice
    NoteLength, ///< `value` frames
    RemoveExact ///< only the hit at exactly the position
};

/// An edit whose hit is not in the map; the engine applies it to the live hit that it finds there.
struct UnanchoredEdit {
    std::int64_t position = 0; ///< the edit's window start when `resolved`, else `editPosition`
    std::int64_t editPosition = 0;
    std::int64_t value = 0;
    std::uint32_t id = 0; ///< of several edits of a kind, the highest wins
    float amount = 0.0f;
    HitEditKind kind = HitEditKind::Move;
    std::int8_t articulation = -1;
    bool resolved = false;
    bool fingerprintPending = false;

    bool operator==(const UnanchoredEdit&) const = default;
};

/// How far a live hit may lie from an edit and still take it; all 0 unless the plan carries edits.
struct EditTolerances {
    std::int64_t onset = 0;    ///< 10 ms, between window starts
    std::int64_t position = 0; ///< 30 ms
    std::int64_t windowLength = 0;
};

/// A hit map compiled for playback. Positions are on the map's timeline and every list is sorted. Built on one
/// thread; once installed in the engine it is only read.
struct TriggerPlan {
    core::PerLane<std::vector<PlanTrigger>> lanes; ///< by trigger time
    std::int64_t rateNum = 1;                ///< the map's rate
    std::int64_t rateDen = 1;                ///< the engine's rate
    core::PerLane<core::RangeSet> analysedRanges;
    std::vector<std::uint32_t> fingerprintBlocks;
    std::int64_t fingerprintOrigin = 0;
    int fingerprintBlockSize = 1024;
    /// Of the audio heard at the rate the engine ran at before: a word for each `fingerprintBlockSize` frames at
    /// `earlierFingerprintRate` from `earlierFingerprintOrigin` (at that rate) on. Empty for none.
    std::vector<std::uint32_t> earlierFingerprintBlocks;
    std::int64_t earlierFingerprintOrigin = 0;
    int earlierFingerprintRate = 0;
    int passOption = 0;
    std::int64_t maxStageDelay = 0;                        ///< the latency that the pre-rolls allow for
    core::PerLane<const Instrument*> laneInstruments{};    ///< only ever compared
    core::PerLane<std::vector<HitKey>> unchangedHits;      ///< detected hits that no edit has touched
    core::PerLane<std::vector<PlanTrigger>> secondary;     ///< hits for the lane to align live, by position
    core::PerLane<std::vector<std::int64_t>> singleHitPositions; ///< window starts of moved kit hits
    core::PerLane<std::vector<std::int64_t>> editedHitPositions; ///< where kit hits were moved from
    std::int64_t shortGap = 0;                             ///< the tolerance of `singleHitPositions`
    core::PerLane<std::int64_t> laneInstrumentIds{};
    core::PerLane<std::int64_t> laneInstrumentGenerations{};
    core::PerLane<std::vector<PlanCaptureWindow>> captureWindows;
    DedupWindow window;
    bool windowValid = false;
    bool fullKitPlan = false; ///< `analysedRanges` are judged by a hit's window start, not by its position
    core::PerLane<std::vector<std::int64_t>> awaiting;
    /// Made while the host stood, so that it holds no trigger of its own yet for the hits that it awaits; made while
    /// the host plays, it keeps the ones that it had.
    bool madeWhileStanding = false;
    std::int64_t maxPreRoll = 0;
    bool refineOn = false;
    core::PerLane<bool> polarity{}; ///< the lane was measured flipped
    core::PerLane<std::vector<UnanchoredEdit>> unanchoredEdits;
    core::PerLane<std::vector<std::int64_t>> removedPositions;
    EditTolerances windowConstants;

    std::int64_t toPlan(std::int64_t enginePosition) const noexcept
    {
        return rateNum == rateDen ? enginePosition : enginePosition * rateNum / rateDen;
    }

    std::int64_t toEngine(std::int64_t planPosition) const noexcept
    {
        return rateNum == rateDen ? planPosition : planPosition * rateDen / rateNum;
    }
};

} // namespace bt6::map
