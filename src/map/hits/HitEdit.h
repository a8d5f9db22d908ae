#pragma once

#include "engine/plan/TriggerPlan.h"
#include "map/hits/Timeline.h"

namespace bt6::map {

/// One change by the user. Edits lie on top of the detected hits, which they never alter, and find their hit again
/// after every new detection.
struct HitEdit {
    enum Flag : std::uint8_t {
        FingerprintPending = 0x01, ///< take the fingerprint of the next hit that it anchors to
        WindowMatch = 0x20,        ///< look for the hit by its window start, not by its position
        Detached = 0x40,           ///< its source material is no longer on the track
    };

    static constexpr std::uint8_t noArticulation = 0xFF;
    static constexpr std::uint8_t lastArticulation = 3;
    static constexpr float noOpenness = -1.0f;
    static constexpr std::int64_t neverBound = -1;

    static constexpr bool isOpenness(float value) noexcept { return value >= 0.0f && value <= 1.0e6f; }

    std::uint32_t id = 0; ///< from 1, unique in its map
    HitEditKind kind = HitEditKind::Remove;
    std::uint8_t lane = 0;
    std::int64_t position = 0;     ///< of the hit that it addresses or adds
    std::uint64_t fingerprint = 0; ///< of the lane at `position`; 0 for none
    std::int64_t value = 0;
    float amount = 0.0f;
    std::int64_t anchor = noPosition; ///< the detected hit that it applies to now
    bool anchorMissing = false;       ///< it has nothing to act on
    std::uint8_t flags = 0;
    std::uint8_t articulation = noArticulation; ///< hi-hat or tom class
    float openness = noOpenness;                ///< of an added hit
    /// What the lane it lay on before measured of an added hit that lies on a lane measuring another thing, or nothing,
    /// now: it comes back when the hit returns to a lane that measures the same. Never saved.
    struct SetAside {
        float openness = noOpenness;
        std::int8_t lane = -1; ///< that measured it; -1 for none
        bool operator==(const SetAside&) const = default;
    } setAside;

    // Where the position lies in the source material, so that the edit follows audio that the host moves.
    std::uint32_t sourceId = 0; ///< 0 while not bound
    double sourceTime = 0.0;
    std::int64_t segmentKey = 0; ///< `neverBound` outside every segment

    std::int64_t originalPosition = 0; ///< when it was made or loaded
    bool skipAnchoring = false;        ///< it stays missing until its audio has been analysed again. Never saved.

    bool has(Flag flag) const noexcept { return (flags & flag) != 0; }
    void set(Flag flag, bool on = true) noexcept
    {
        flags = static_cast<std::uint8_t>(on ? flags | flag : flags & ~flag);
    }

    /// True for the kinds that change a detected hit, as against adding or removing one.
    bool modifiesHit() const noexcept { return kind >= HitEditKind::Move && kind <= HitEditKind::NoteLength; }

    void anchorTo(std::int64_t hitPosition) noexcept
    {
        anchor = hitPosition;
        anchorMissing = false;
    }

    void loseAnchor() noexcept
    {
        anchor = noPosition;
        anchorMissing = true;
    }

    bool operator==(const HitEdit&) const = default;
};

/// What detecting everything again would do to a map's edits.
struct RedetectLoss {
    std::int64_t addedCleared = 0;    ///< hits added by hand
    std::int64_t similarRestored = 0; ///< hits taken out by the similar-hit commands
    std::int64_t changesCleared = 0;
    std::int64_t changesKept = 0;

    bool operator==(const RedetectLoss&) const = default;
};

} // namespace bt6::map
