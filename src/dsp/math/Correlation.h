#pragma once

#include <cstddef>
#include <span>

namespace bt6::dsp {

/// The Pearson correlation, -1..1, of every `stride`th pair of values that both have.
/// 0 when the sum of squared deviations of either is not above `leastSpread`, or the result is not a number.
double pearson(std::span<const float> a, std::span<const float> b, std::size_t stride = 1,
               double leastSpread = 0.0) noexcept;

} // namespace bt6::dsp
