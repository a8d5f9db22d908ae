#pragma once

#include <array>
#include <cstdint>
#include <span>

// How loud a stretch of samples is. Any thread; nothing allocates.

namespace bt6::dsp {

/// The largest magnitude; 0 for no samples. NaN samples are passed over.
float peakAbs(std::span<const float> samples) noexcept;

/// The largest magnitude in [begin, end), as far as that lies inside the samples.
float peakAbsIn(std::span<const float> samples, std::int64_t begin, std::int64_t end) noexcept;

/// The largest magnitude from `start` on.
float peakAbsFrom(std::span<const float> samples, int start) noexcept;

/// The first index whose magnitude is at least `level`; 0 when there is none.
int firstReaching(std::span<const float> samples, float level) noexcept;

/// The first index at least `share` of the peak on the rise to the peak. Stretches of `stretchLength` samples are
/// followed back from the peak while they grow quieter; where a louder ring lies before the quietest of them, the
/// search starts at its end, so the ring is passed over even where it rings louder than `share` of the peak.
/// Elsewhere as `firstReaching`.
int firstReachingOnRise(std::span<const float> samples, float share, int stretchLength) noexcept;

/// The first index of the largest magnitude.
int peakIndex(std::span<const float> samples) noexcept;

/// Accumulated in double precision.
double sumOfSquares(std::span<const float> samples) noexcept;

/// Each signal's samples summed in double precision, in order, as `std::accumulate` with a double does. Each sum
/// waits on its last addition, so the two are taken side by side.
std::array<double, 2> sumsSideBySide(std::span<const float> first, std::span<const float> second) noexcept;

/// `sumOfSquares` of each signal, side by side in the same way.
std::array<double, 2> sumsOfSquaresSideBySide(std::span<const float> first, std::span<const float> second) noexcept;

/// The RMS of `length` samples from `start`, cut at the end; 0 when `start` lies outside or `length` is below 1.
float rmsOfSpan(std::span<const float> samples, int start, int length) noexcept;

/// ln(RMS + 1e-9), so finite for silence and for no samples.
double logRms(std::span<const float> samples) noexcept;

/// Moves a peak meter on by one block: up at once, down by a fixed factor per call.
void decayPeak(float& meter, std::span<const float> block) noexcept;

} // namespace bt6::dsp
