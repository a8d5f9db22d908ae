/*
 * Gets a real transform from a complex one of half the length. Sample pairs are packed as complex
 * values and turned by half a bin, and the packed spectrum is then split into the even and the odd
 * samples' spectra and rejoined. `inverse` takes these steps backwards. Both overwrite `packed`
 * and use the tables that `resize` fills.
 */
#include "dsp/stretch/ShiftedRealFft.h"

namespace bt6::dsp {

void ShiftedRealFft::resize(std::size_t size)
{
    const std::size_t half = size / 2;
    fft.resize(half);
    packed.resize(half);
    shifts.resize(half);
    twiddles.resize(half / 2);
    for (std::size_t j = 0; j < shifts.size(); ++j)
        shifts[j] = unitPhasor(-static_cast<double>(j) / static_cast<double>(size));
    // The extra quarter turn back is the division by i that isolating the odd samples' spectrum
    // calls for.
    for (std::size_t k = 0; k < twiddles.size(); ++k)
        twiddles[k] = unitPhasor(-(static_cast<double>(k) + 0.5) / static_cast<double>(size) - 0.25);
}

void ShiftedRealFft::forward(std::span<const float> samples, std::span<Complex> bands) noexcept
{
    for (std::size_t j = 0; j < shifts.size(); ++j) {
        const Complex z = Complex{samples[2 * j], samples[2 * j + 1]} * shifts[j];
        packed.re[j] = z.re;
        packed.im[j] = z.im;
    }
    fft.forward(packed);
    // Half the size must be even, or the middle band would have no partner and be left out. For 16
    // samples, bands 0 to 3 pair with 7 to 4.
    for (std::size_t k = 0, mirror = shifts.size() - 1; k < twiddles.size(); ++k, --mirror) {
        const Complex z{packed.re[k], packed.im[k]}, mirrored{packed.re[mirror], -packed.im[mirror]};
        const Complex even = (z + mirrored) * 0.5f, odd = (z - mirrored) * 0.5f * twiddles[k];
        bands[k] = even + odd;
        bands[mirror] = (even - odd).conj();
    }
}

void ShiftedRealFft::inverse(std::span<const Complex> bands, std::span<float> samples) noexcept
{
    for (std::size_t k = 0, mirror = shifts.size() - 1; k < twiddles.size(); ++k, --mirror) {
        const Complex mirrored = bands[mirror].conj();
        // Without the halving of `forward` a factor of 2 stays, which with the complex transform's
        // N / 2 makes the gain N.
        const Complex even = bands[k] + mirrored, odd = (bands[k] - mirrored) * twiddles[k].conj();
        packed.re[k] = even.re + odd.re;
        packed.im[k] = even.im + odd.im;
        packed.re[mirror] = even.re - odd.re;
        packed.im[mirror] = odd.im - even.im;
    }
    fft.inverse(packed);
    for (std::size_t j = 0; j < shifts.size(); ++j) {
        const Complex z = Complex{packed.re[j], packed.im[j]} * shifts[j].conj();
        samples[2 * j] = z.re;
        samples[2 * j + 1] = z.im;
    }
}

} // namespace bt6::dsp
