#pragma once

#include "map/hits/HitMap.h"
#include "ui/edit/HitKey.h"

namespace bt6::ui::edit::logic {

/// A hit with the user's edits carried out.
struct LaneHit {
    HitKey key;
    std::int64_t position = 0; ///< Where it sounds and is drawn.
    float velocity = 0.0f;
    bool removed = false; ///< It stays in the list, so that it can be seen and brought back.
    bool added = false;
    int noteLength = 0;                  ///< In samples; 0 for none.
    float level = map::Hit::notMeasured; ///< A hi-hat's openness or a tom's pitch.
    std::uint8_t articulation = map::HitEdit::noArticulation;
    std::int64_t windowShift = 0; ///< From the detected position back to the onset.

    bool operator==(const LaneHit&) const = default;
};

/// 0 or negative; 0 when the onset is not known.
std::int64_t windowShiftOf(const map::HitMap&, int lane, std::int64_t position, int decimation) noexcept;

/// How far from its position a `Remove` edit silences detected hits.
std::int64_t removalReach(const map::HitMap&) noexcept;

/// The lane's hits in time order, without the detected ones at the ascending positions `skipped`. A detected hit
/// that gives way to a hit moved onto it, or within the retrigger time of it, shows as removed, since it does not play.
std::vector<LaneHit> buildLaneHits(const map::HitMap&, map::MapKind, int lane, int decimation,
                                   std::span<const std::int64_t> skipped);

} // namespace bt6::ui::edit::logic

namespace bt6::ui::edit {
using logic::LaneHit;
} // namespace bt6::ui::edit
