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
/// take's loudest lies. A hit that the tracker judged clear of the ring before it (`Hit::ClearOfRing`) is judged
/// against the same deeper floor, 19 dB under, so that the map plays what the lane played. A hit that starts the lane
/// while it settles puts everything heard before it under its floor, so a soft event heard before the lane's first
/// stroke is no hit; only where every hit before it is known, since a piece of the take analysed before those ahead of
/// it would seem to start the lane. A hit under its floor is not heard: the lane is replayed without it until every hit
/// heard holds, so that the hits which play judge each other alike however often the map is judged.
///
/// A hit captured over other audio than the take (`Hit::OverOtherAudio`) was heard at a gain that the take's own hits
/// were not: a fader may have moved while it played, and it can be louder than the take was analysed at. The take's
/// own hits are judged as though no such hit were there; one captured over other audio is judged among all of the
/// lane's hits, as the lane heard it. One thread at a time.
class LaneFloors {
public:
    /// `hits` by position; positions count samples at `rate`. They are all of the lane's from the take's start up to
    /// `knownUntil`.
    LaneFloors(std::span<const Hit> hits, float threshold, int rate, std::int64_t knownUntil = unknownLength);

    /// The floor for a hit of `strength` at `position`: that of the lane's hit there, or of one of the take's own put
    /// there.
    float at(std::int64_t position, float strength) const noexcept;

    /// Whether the lane's hit stays under its floor whatever hits of the lane come in ahead of it. Up to `knownUntil`
    /// the floor is final. Past it, a passage that the lane played on in a piece not yet analysed may have brought the
    /// level down, so the hit stays under only where the lane's own strokes just before it hold the level up.
    bool staysUnder(const Hit& hit) const noexcept;

private:
    struct Heard {
        std::int64_t position = 0;
        float floor = 0.0f;
        dsp::LaneLevel level;   ///< once this hit is heard, among the hits it is judged with
        float strength = 0.0f;  ///< as heard; 0 for a hit under its floor
        bool overOther = false; ///< `Hit::OverOtherAudio`
    };

    /// The hits that a replay judges: the take's own among themselves, or those captured over other audio among all.
    enum class Judged { TakesOwn, OverOther };

    struct Opening {
        std::int64_t end = 0; ///< the latest hit that started the lane while it settled
        float floor = 0.0f;   ///< the floor of everything judged before it
    };

    /// Replays the lane without the hits `under` their floor. Returns whether it put more of those `judged` under.
    bool replay(std::span<const Hit> hits, std::vector<bool>& under, Judged judged);
    float floorOver(const dsp::LaneLevel& level, std::int64_t position, float strength,
                    bool clearOfRing = false) const noexcept;

    /// The least level that the heard hits before `position` that a hit is judged with hold the lane at, whatever
    /// comes in ahead of them.
    float levelHeldUp(std::int64_t position, bool overOther) const noexcept;

    float threshold;
    float rate;
    std::int64_t knownUntil;
    dsp::LaneLevel silent;
    std::vector<Heard> heard;
    Opening opening; ///< among the take's own hits
};

} // namespace bt6::map
