#pragma once

#include "params/lane/LayerBlock.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace bt6::state {

enum class SlotKind : std::uint8_t {
    Ordinary,
    Class, ///< bound to a zone of the toms
    Hat,   ///< bound to a zone of the hi-hat
};

/// One of the sample sets that a lane layers over its own. A default slot is empty and ready for the next set.
struct StackSlot {
    bool filled = false;
    std::string path;
    std::uint64_t sourceTag = 0; ///< the loader's own value, carried unchanged
    std::uint8_t level = 100;    ///< percent
    LayerBlock layers;
    std::uint8_t velocityLow = 0;
    std::uint8_t velocityHigh = 127;
    std::uint8_t classMask = 0; ///< the zones that it plays, in the low four bits
    bool pitchOverride = false; ///< the next three apply in place of the lane's
    float pitch = 0.0f;         ///< semitones
    float speed = 0.0f;         ///< semitones
    bool pitchLock = false;
    SlotKind kind = SlotKind::Ordinary;
    std::uint8_t band = 0; ///< the band, 1..16, that a class or hat slot plays; 0 chooses one

    /// Class and hat slots are saved apart from the stack.
    bool isSaved() const noexcept { return filled && kind == SlotKind::Ordinary; }

    bool operator==(const StackSlot&) const = default;
};

using LaneStackState = std::array<StackSlot, core::stackSlotCount>;

inline int countSavedSlots(const LaneStackState& stack) noexcept
{
    return static_cast<int>(std::ranges::count_if(stack, &StackSlot::isSaved));
}

/// A slot's pitch or speed within an octave; 0 for what is not finite.
inline float clampPitch(float semitones) noexcept
{
    return std::isfinite(semitones) ? std::clamp(semitones, -12.0f, 12.0f) : 0.0f;
}

/// The polarity that was decided for the instrument in a slot.
struct SlotPhaseRow {
    std::uint8_t lane = 0;
    std::uint8_t slot = 0;
    std::uint32_t identityHash = 0; ///< of that instrument
    bool inverted = false;

    bool operator==(const SlotPhaseRow&) const = default;
};

} // namespace bt6::state
