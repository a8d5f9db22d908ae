#pragma once

#include "import/AttackAnalysis.h"

#include <vector>

namespace bt6::lib::libimport {

struct DynamicsRow {
    std::uint64_t uid = 0;
    int articulation = 0;
    int bandPosition = 0; ///< where it is now; 0 is the softest band
    Analysis analysis;
    bool sortLock = false; ///< the user placed it by hand
    bool isRoom = false;
    fmt::RoomPartners roomPartners{};
};

struct Placement {
    int bandPosition = 0;
    bool apply = false; ///< the sample should move there

    bool operator==(const Placement&) const = default;
};

/// Sorts samples into the bands between `boundaries` (ascending, on the scale of 0 to 127); one placement for each row.
///
/// The hardest hit of each articulation stands at 127 and the others below it by their attack level's ratio to it
/// (127 at the hardest, 12.7 at a tenth of its amplitude): the scale on which playback chooses a band from a hit's
/// level. Takes of one strength share a band and become its round robins. A room sample goes with its direct
/// sample. Locked, silent and unpaired room samples stay where they are.
std::vector<Placement> placeDynamics(std::span<const DynamicsRow> rows, std::span<const int> boundaries);

} // namespace bt6::lib::libimport
