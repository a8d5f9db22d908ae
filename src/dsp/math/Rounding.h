#pragma once

#include <cstdint>

namespace bt6::dsp {

/// The integer part of value + 0.5: how every time constant becomes a number of samples.
constexpr int roundHalfUp(double value) noexcept
{
    return static_cast<int>(value + 0.5);
}

/// Division that rounds towards minus infinity. The divisor is positive.
constexpr std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) noexcept
{
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

/// The remainder in 0..divisor - 1, also of a negative value.
constexpr std::int64_t floorModulo(std::int64_t value, std::int64_t divisor) noexcept
{
    return value - floorDivide(value, divisor) * divisor;
}

} // namespace bt6::dsp
