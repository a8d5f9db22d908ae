/*
 * Computes the angle in double precision and rounds only the finished cosine and sine.
 */
#include "dsp/stretch/Complex.h"

#include <cmath>
#include <numbers>

namespace bt6::dsp {

Complex unitPhasor(double turns) noexcept
{
    const double angle = 2.0 * std::numbers::pi * turns;
    return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

} // namespace bt6::dsp
