#pragma once

#include <span>

namespace bt6::dsp {

/// The most filters that one call of `windowedGoertzelPowers` runs.
inline constexpr int goertzelBankCapacity = 128;

/// The power that each Goertzel filter of a bank measures over `stretch`, Hann-windowed over its whole length:
/// `coefficients[i]` is the filter's 2 cos(2 pi f / rate), and its power goes to `powers[i]`. The filters run side by
/// side, sixteen at a time over a few hundred samples, yet each does the operations of a filter run alone in the same
/// order, so that every power has the bits of the plain recurrence. At most `goertzelBankCapacity` filters, and as many
/// powers as coefficients. `window` holds the window's weight of each sample of the stretch, as `hann` gives it in
/// single precision, or is empty for the bank to work them out. Any thread; nothing allocates.
void windowedGoertzelPowers(std::span<const float> stretch, std::span<const float> window,
                            std::span<const float> coefficients, std::span<float> powers) noexcept;

} // namespace bt6::dsp
