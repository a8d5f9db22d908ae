#pragma once

#include "engine/params/EnvelopeSettings.h"
#include "map/hits/FeatureTrackSet.h"
#include "map/hits/Hit.h"
#include "map/hits/HitEdit.h"
#include "map/hits/LaneFloors.h"

#include <map>

namespace bt6::map {

/// The analysed content of a recording: each lane's hits, the user's edits on top of them, and the detection profile
/// (the base class). Lanes that do not exist give nothing and change nothing. One thread at a time.
struct HitMap : engine::EnvelopeSettings {
    struct LaneContent {
        std::vector<Hit> hits; ///< by position, no two at the same

        /// The onset index of every hit that was ever here, so that an edit keeps its window when its hit is replaced.
        std::map<std::int64_t, int> onsetMemory;

        bool operator==(const LaneContent&) const = default;
    };

    int rate = defaultRate;
    int factor = 1;
    std::int64_t seed = 1; ///< of the sample picker
    int passOption = 0;    ///< the tag of the latest pass that added hits
    std::uint32_t nextEditId = 1;
    std::int64_t timelineLength = unknownLength;
    core::PerLane<LaneContent> lanes;
    core::PerLane<bool> laneEnabled{true, true, true, true, true, true};
    std::vector<HitEdit> edits; ///< in the order in which they were made

    engine::EnvelopeSettings& profile() noexcept { return *this; }
    const engine::EnvelopeSettings& profile() const noexcept { return *this; }

    bool isEnabled(int lane) const noexcept { return core::isLane(lane) && laneEnabled[lane]; }
    std::size_t hitCount() const noexcept;

    std::span<const Hit> hitsIn(int lane, Range range = wholeTimeline) const noexcept;
    /// The largest strength that the lane's detection measured: the level that a floor following the lane keys on.
    float loudestStrength(int lane) const noexcept;
    /// The strength under which each hit of the lane does not play: the threshold, or the floor that follows the lane.
    /// The map holds all of the lane's hits from the take's start up to `knownUntil`, as
    /// `CoverageTable::analysedFromStart` tells.
    LaneFloors floorsOf(int lane, std::int64_t knownUntil = unknownLength) const;
    const Hit* findHitAt(int lane, std::int64_t position) const noexcept;
    Hit* findHitAt(int lane, std::int64_t position) noexcept;

    /// Of two equally near, the earlier.
    const Hit* findNearestHit(int lane, std::int64_t position, std::int64_t maxDistance) const noexcept;

    /// Of the hit at the position, else the one remembered for it, else `noOnset`.
    int onsetIndexAt(int lane, std::int64_t position) const noexcept;

    /// Where `onsetIndexAt` puts the onset, or `noPosition`.
    std::int64_t windowStartAt(int lane, std::int64_t position) const noexcept;
    std::int64_t editWindowPosition(const HitEdit& edit) const noexcept
    {
        return windowStartAt(edit.lane, edit.position);
    }

    /// The hit at the edit's position, else the one whose onset lies nearest to the edit's, within 10 ms.
    const Hit* findWindowMatch(const HitEdit& edit) const noexcept;

    void setOnsetIndex(int lane, std::int64_t position, int index);

    /// Clears `range` and inserts all of `newHits`, stamped with lane and tag, except where a hit already is.
    void replaceHitsInRange(int lane, std::span<const Hit> newHits, std::uint32_t tag, Range range);

    /// Takes out the lane's hits that stay under their floor (`LaneFloors::staysUnder`). What the map holds is judged
    /// as it plays; the lane's opening strokes judge the hits before them only up to `knownUntil`, and past it a hit
    /// under its floor goes only where the lane's strokes just before it hold the level up, so that the map ends the
    /// same whichever pieces of the take were analysed, and in which order.
    void dropHitsUnderFloor(int lane, std::int64_t knownUntil = unknownLength);

    /// Gives the edit its id, its original position and its anchor, and appends it. Returns the id.
    std::uint32_t appendEdit(HitEdit edit);

    /// Whether the edit lies on an enabled lane, inside the timeline and on audio that is still there. A detected hit
    /// lies where its capture window ends, so an edit of one whose window begins inside the timeline is on it, even
    /// past its end; an added hit lies where it sounds.
    bool isOnTrack(const HitEdit& edit) const noexcept;

    /// Finds every edit's hit again, with the fingerprints of these feature tracks.
    void reanchorEdits(const core::PerLane<ColumnView>& laneViews);

    /// Exchanges two lanes' hits and edits. What a lane measures of each stroke goes along only where the other lane
    /// measures the same; elsewhere it is left to be measured again, and a hit added by hand gets it back when it
    /// returns to a lane that measures the same.
    void swapLanes(int a, int b);

    /// Leaves the lane's hits to be measured again: what their alignments were measured against is gone.
    void forgetAlignments(int lane) noexcept;

    bool operator==(const HitMap&) const = default;
};

} // namespace bt6::map
