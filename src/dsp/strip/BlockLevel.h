#pragma once

#include <span>

namespace bt6::dsp {

/// True when every sample is +0 or -0.
bool isSilent(std::span<const float> block) noexcept;

/// The largest magnitude in either channel; a NaN counts as 0.
float stereoPeak(std::span<const float> left, std::span<const float> right) noexcept;

} // namespace bt6::dsp
