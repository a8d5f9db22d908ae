#pragma once

#include <span>

namespace bt6::dsp {

/// The modified Bessel function of the first kind and order 0.
double besselI0(double x) noexcept;

/// sin(pi x) / (pi x), and 1 at 0.
double sinc(double x) noexcept;

/// The Kaiser-windowed (beta 9) sinc at `distance` samples from the centre of a filter `half` taps wide on either side.
double windowedSinc(double distance, int half, double cutoff) noexcept;

/// Fills one phase of a Kaiser-windowed (beta 9) sinc filter with unity gain at DC.
///
/// Tap i weights the input i - half + 1 samples from the one at or before the output, and the output lies `fraction`
/// of a sample after that one. `cutoff` is relative to the input's Nyquist frequency.
void sincRow(std::span<double> row, int half, double cutoff, double fraction) noexcept;

} // namespace bt6::dsp
