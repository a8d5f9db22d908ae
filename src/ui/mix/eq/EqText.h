#pragma once

#include "dsp/strip/EightBandEq.h"

#include <string>

namespace bt6::ui::mix {

/// A filter type in menus, in rows and where there is little room.
struct EqTypeNames {
    const char* menu;
    const char* row;
    const char* brief;
};

/// In the order of `dsp::EqBandType`.
inline constexpr std::array<EqTypeNames, 6> eqTypeNames{{
    {"BELL", "BELL", "BELL"},
    {"LOW SHELF", "L-SHELF", "LSHF"},
    {"HIGH SHELF", "H-SHELF", "HSHF"},
    {"LOW CUT", "L-CUT", "LCUT"},
    {"HIGH CUT", "H-CUT", "HCUT"},
    {"NOTCH", "NOTCH", "NTCH"},
}};

constexpr const EqTypeNames& namesOf(dsp::EqBandType type) noexcept
{
    return eqTypeNames[static_cast<std::size_t>(type)];
}

/// The cuts and the notch have no gain; a vertical drag sets their Q.
constexpr bool hasGain(dsp::EqBandType type) noexcept
{
    return type <= dsp::EqBandType::HighShelf;
}

/// Three digits without a unit: "80.0", "800", "1.23k", "12.0k".
std::string formatEqFreq(float hz);
/// "+3.0 dB".
std::string formatEqGain(float db);
/// "1.23k Hz  +3.0 dB  Q 0.90".
std::string formatEqReadout(const dsp::EqBand&);

} // namespace bt6::ui::mix
