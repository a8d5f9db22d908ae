#pragma once

#include <cmath>
#include <numbers>

namespace bt6::dsp {

/// The Hann window: 0 at index 0 and again at `period`. That is the length for a periodic window, and one less for a
/// symmetric one.
inline double hann(int index, int period) noexcept
{
    return 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * index / period);
}

} // namespace bt6::dsp
