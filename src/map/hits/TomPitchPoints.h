#pragma once

#include "map/hits/HitMap.h"

namespace bt6::map {

struct TomPitchPoint {
    std::int64_t position = 0;
    float pitchHz = 0.0f;

    bool operator==(const TomPitchPoint&) const = default;
};

/// Within a semitone and a half of a reference that is known.
bool isAtReferencePitch(float pitchHz, float referenceHz) noexcept;

/// The tom hits that sound and have a pitch, by position. Left out are those at the `excluded` positions (ascending)
/// and those at the reference pitch, which are the kick ringing in the toms' stem. The map holds all of the lane's hits
/// from the take's start up to `knownUntil` (`HitMap::floorsOf`).
std::vector<TomPitchPoint> collectTomPitchPoints(const HitMap& map, std::span<const std::int64_t> excluded,
                                                 float threshold, float referenceHz,
                                                 std::int64_t knownUntil = unknownLength);

} // namespace bt6::map
