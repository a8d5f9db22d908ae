#pragma once

#include <cstddef>
#include <span>

namespace bt6::dsp {

/// True when every sample is +0 or -0.
bool isSilent(std::span<const float> block) noexcept;

/// True when every sample is +0, the silence that every stage of a chain at rest gives again bit for bit.
bool isPositiveZero(std::span<const float> block) noexcept;

/// Writes +0 over the first `frames` samples of every channel, in one call however many channels there are. A block
/// clears several channels that the host hands in each time, and a call to `memset` for each costs more than the
/// stores.
void fillPositiveZero(std::span<float* const> channels, std::size_t frames) noexcept;

/// The largest magnitude in either channel; a NaN counts as 0.
float stereoPeak(std::span<const float> left, std::span<const float> right) noexcept;

} // namespace bt6::dsp
