#pragma once

#include <string>

// The mix console numbers 84 values of each lane: the pre-trigger switches and shaper, then two stages of eight EQ
// bands with five fields each.
namespace bt6::ui::widgets {

enum MixSlot : int {
    preEqOnSlot = 0,
    preShaperOnSlot = 1,
    preShaperAttackSlot = 2,
    preShaperSustainSlot = 3,
    firstPreBandSlot = 4,
    firstPostBandSlot = 44,
    mixSlotCount = 84,
};

enum class BandField { On = 0, Type = 1, Freq = 2, Gain = 3, Q = 4 };
inline constexpr int bandFieldCount = 5;

/// Bands count from 0.
constexpr int mixBandSlot(bool preStage, int band, BandField field) noexcept
{
    return (preStage ? firstPreBandSlot : firstPostBandSlot) + band * bandFieldCount + static_cast<int>(field);
}

/// Names a slot across lanes in undo gestures.
constexpr int mixStateKey(int lane, int slot) noexcept
{
    return lane * mixSlotCount + slot;
}

/// The parameter's id after the lane word and its dot; empty for what is no slot.
std::string mixSlotParamName(int slot);

/// 0 and 1 for what is no slot.
float mixParamMinimum(int slot);
float mixParamMaximum(int slot);

float mixBandDefault(int band, BandField);

} // namespace bt6::ui::widgets
