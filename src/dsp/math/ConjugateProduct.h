#pragma once

#include <complex>
#include <span>

namespace bt6::dsp {

/// `spectrum[bin] *= std::conj(other[bin])` for every bin of `spectrum`, each to the bit as `std::complex` gives it
/// (also where the product is not finite); `other` holds at least as many bins. Any thread; allocates nothing.
void multiplyByConjugate(std::span<std::complex<float>> spectrum, std::span<const std::complex<float>> other) noexcept;

} // namespace bt6::dsp
