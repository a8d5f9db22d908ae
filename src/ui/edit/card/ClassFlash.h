#pragma once

#include "ui/widgets/services/LastArticulationInfo.h"

#include <algorithm>
#include <cstdint>

namespace bt6::ui::edit {

/// Lights the class row of each newly classified hit for a moment.
struct ClassFlash {
    /// True when the hit is a new one.
    bool take(const midiview::LastArticulationInfo& hit, bool hiHat, std::uint32_t nowMs) noexcept
    {
        if (hit.serial == serial)
            return false;
        serial = hit.serial;
        startMs = nowMs;
        row = !hiHat ? hit.tomClass : hit.classified ? hit.hatClass : -1;
        value = hit.classified ? hit.value : -1.0f;
        return true;
    }

    float levelAt(std::uint32_t nowMs) const noexcept
    {
        constexpr float riseMs = 70.0f, fallMs = 480.0f, endMs = 830.0f;
        const auto ageMs = static_cast<float>(nowMs - startMs);
        return serial == 0 || row < 0 ? 0.0f : std::clamp(std::min(ageMs / riseMs, (endMs - ageMs) / fallMs), 0.0f, 1.0f);
    }

    int serial = 0;
    std::uint32_t startMs = 0;
    int row = -1;
    float value = -1.0f; ///< The openness or the pitch in Hz; negative for none.
};

} // namespace bt6::ui::edit
