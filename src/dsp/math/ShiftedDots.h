#pragma once

#include <cstddef>
#include <span>

namespace bt6::dsp {

/// Which of two signals moves on by a sample from one dot product to the next.
enum class Shifted { first, second, both };

/// The most dot products that `shiftedDots` takes side by side.
inline constexpr std::size_t shiftedDotLanes = 8;

/// out[j] = std::transform_reduce(a, a + length, b, 0.0) for each j, with `a` at `first` + j and `b` at `second` + j
/// where `shifted` moves them (and at `first` and `second` where it does not): each to the bit as that sums, the
/// products in float, added in pairs, each two pairs added in double, then the rest one by one. At most
/// `shiftedDotLanes` results; each reads only what its own dot product reads. Any thread; allocates nothing.
void shiftedDots(const float* first, const float* second, int length, Shifted shifted, std::span<double> out) noexcept;

} // namespace bt6::dsp
