#pragma once

#include <span>

namespace bt6::dsp {

/// True when every sample is +0 or -0.
bool isSilent(std::span<const float> block) noexcept;

/// True when every sample is +0, the silence that every stage of a chain at rest gives again bit for bit.
bool isPositiveZero(std::span<const float> block) noexcept;

/// The largest magnitude in either channel; a NaN counts as 0.
float stereoPeak(std::span<const float> left, std::span<const float> right) noexcept;

} // namespace bt6::dsp
