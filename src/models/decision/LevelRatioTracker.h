#pragma once

#include "models/decision/DrumClass.h"

#include <span>

namespace bt6::kitsense {

/// Follows how loud the separator's seventh output is beside the mix. Where much belongs to no drum, the input is
/// more than a kit, and class after class is left to the onset network alone.
class LevelRatioTracker {
public:
    /// Equally long, at 44.1 kHz.
    void update(std::span<const float> mix, std::span<const float> unassigned) noexcept;

    const LevelFlags& flags() const noexcept { return classFlags; }

private:
    double mixPower = 0.0;
    double unassignedPower = 0.0;
    double totalSamples = 0.0;
    LevelFlags classFlags{true, true, true, true, true};
};

} // namespace bt6::kitsense
