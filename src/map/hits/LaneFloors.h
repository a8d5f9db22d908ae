#pragma once

#include "dsp/detect/LaneLevel.h"
#include "map/hits/Hit.h"

#include <cstdint>
#include <span>
#include <vector>

namespace bt6::map {

/// The strength that each of a lane's hits must reach to play. A threshold that the user set holds alike everywhere.
/// The floor that follows the lane is judged as the tracker judges it, 18 dB under the lane's level so far, replayed
/// over the lane's hits in order: a soft passage keeps the strokes that the tracker accepted in it, wherever the
/// take's loudest lies. The tracker's deeper floor for a stroke clear of its ring is not replayed: such a stroke under
/// 18 dB does not play from the map. While the lane settles, in its first 3 s, a hit is held as well to the floor of
/// the loudest that follows it within 2 s, as long as the level holds a stroke: the lane's level keys at first on what
/// it heard first, the other drums' bleed or its own soft first strokes, and lies under the level that the rest of the
/// take is judged by, so a soft event heard before or between those strokes, far under the strokes soon after, is no
/// hit. Only where every hit before it is known, and by hits that are, since a piece of the take analysed before those
/// ahead of it would seem to open the lane. A hit under its floor is not heard: the lane is replayed without it until
/// every hit heard holds, so that the hits which play judge each other alike however often the map is judged. One
/// thread at a time.
class LaneFloors {
public:
    /// `hits` by position; positions count samples at `rate`. They are all of the lane's from the take's start up to
    /// `knownUntil`.
    LaneFloors(std::span<const Hit> hits, float threshold, int rate, std::int64_t knownUntil = unknownLength);

    /// The floor for a hit of `strength` at `position`: that of the lane's hit there, or of one put there.
    float at(std::int64_t position, float strength) const noexcept;

private:
    struct Heard {
        std::int64_t position = 0;
        float floor = 0.0f;
        dsp::LaneLevel level; ///< once this hit is heard
        float ownFloor = 0.0f; ///< the floor of the hit's own strength, where it plays
    };

    /// Replays the lane without the hits `under` their floor. Returns whether it put more of them under.
    bool replay(std::span<const Hit> hits, std::vector<bool>& under);
    /// Holds each hit heard while the lane settles to the floor of the loudest that follows it soon after, while it
    /// still settles.
    void holdOpening(std::span<const Hit> hits);
    /// The floor of the loudest hit that plays from `heard[from]` on, soon after `position` and while the lane settles.
    float floorOfFollowing(std::size_t from, std::int64_t position) const noexcept;
    /// Whether the lane still settles at a position, every hit before it known.
    bool settles(std::int64_t position) const noexcept;
    float floorOver(const dsp::LaneLevel& level, std::int64_t position, float strength) const noexcept;

    float threshold;
    int sampleRate = 0;
    std::int64_t knownUntil;
    dsp::LaneLevel silent;
    dsp::LaneLevel settled; ///< the lane once every hit that plays is heard
    std::vector<Heard> heard;
};

} // namespace bt6::map
