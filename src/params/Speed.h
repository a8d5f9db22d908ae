#pragma once

#include <algorithm>
#include <cmath>

/// A lane's speed is held in semitones and shown in percent of the normal speed.
namespace bt6::params {

inline double speedSemitonesToPercent(double semitones) noexcept { return 100.0 * std::exp2(semitones / 12.0); }

/// Limited to an octave either way.
inline double speedPercentToSemitones(double percent) noexcept
{
    return 12.0 * std::log2(std::clamp(percent, 50.0, 200.0) / 100.0);
}

} // namespace bt6::params
