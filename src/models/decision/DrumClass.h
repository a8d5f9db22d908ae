#pragma once

#include "models/lanemodel/FrameNetwork.h"
#include "models/onset/OnsetFrame.h"

#include <optional>

namespace bt6::kitsense {

/// The decision stage's classes. They are the stems, but that ride and crash are both cymbals.
enum DrumClass : int { kickClass, snareClass, hatClass, tomsClass, cymbalsClass };

constexpr int classOfStem(int stem) noexcept
{
    return std::min<int>(stem, cymbalsClass);
}

/// Where each class stands in the frame network's `ClassValues`.
inline constexpr std::array<int, classCount> laneColumnOf{2, 3, 1, 4, 0};

/// Per class, whether the separator leaves little enough unassigned for the stage to overrule the onset network.
using LevelFlags = std::array<bool, classCount>;

/// A hit that leaves the decision stage.
struct Decision {
    int drumClass = 0;
    std::int64_t frame = 0;
    double probability = 0.0;
    /// Set for one of the onset network's own hits, which passes through as it is.
    std::optional<int> directStem;
    /// Of a hit that the stage added: the rating that it had to reach.
    float gate = -1.0f;
    /// It stands in for a candidate that was absorbed just before.
    bool closeRepeat = false;
};

} // namespace bt6::kitsense
