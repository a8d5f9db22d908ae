#include "map/rate/RateRatio.h"

#include "dsp/math/Rounding.h"
#include "map/hits/Timeline.h"

#include <numeric>

namespace bt6::map {

RateRatio RateRatio::between(int fromRate, int toRate) noexcept
{
    if (fromRate <= 0 || toRate <= 0)
        return {};
    const int divisor = std::gcd(fromRate, toRate);
    return {fromRate, toRate, toRate / divisor, fromRate / divisor};
}

std::int64_t RateRatio::rescale(std::int64_t position) const noexcept
{
    if (num == den || position == unknownLength)
        return position;
    // Only a forged position gets near the limit; it leaves room for the sums that callers form.
    const auto limit = unknownLength / 4 / num;
    const auto whole = std::clamp(dsp::floorDivide(position, den), -limit, limit);
    const auto rest = (position % den + den) % den;
    return num * whole + (den + 2 * num * rest) / (2 * den);
}

} // namespace bt6::map
