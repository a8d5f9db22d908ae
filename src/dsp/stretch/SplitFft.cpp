/*
 * Factors a transform into passes of radix 2 to 5 and runs them one after another between two
 * buffers. `resize` plans the passes and their twiddles, and `forward` swaps the buffers after
 * each pass so that the latest result is back in `data`. No reordering step is needed, because
 * each pass writes its outputs closer to their final order. `inverse` reuses the forward passes.
 */
#include "dsp/stretch/SplitFft.h"

#include "dsp/stretch/Complex.h"

#include <array>
#include <utility>

namespace bt6::dsp {
namespace {

// The discrete Fourier transforms of two to five points.

[[gnu::always_inline]] inline std::array<Complex, 2> butterfly(const std::array<Complex, 2>& x) noexcept
{
    return {x[0] + x[1], x[0] - x[1]};
}

[[gnu::always_inline]] inline std::array<Complex, 3> butterfly(const std::array<Complex, 3>& x) noexcept
{
    constexpr float sin120 = 0.8660254f;
    const Complex sum = x[1] + x[2];
    // Outputs 1 and 2 are conjugate rotations of the same inputs, so they share both parts and
    // differ in the sign of the odd one.
    const Complex even = x[0] - sum * 0.5f, odd = (x[1] - x[2]).quarterTurnBack() * sin120;
    return {x[0] + sum, even + odd, even - odd};
}

[[gnu::always_inline]] inline std::array<Complex, 4> butterfly(const std::array<Complex, 4>& x) noexcept
{
    const Complex sum02 = x[0] + x[2], difference02 = x[0] - x[2];
    const Complex sum13 = x[1] + x[3], difference13 = (x[1] - x[3]).quarterTurnBack();
    return {sum02 + sum13, difference02 + difference13, sum02 - sum13, difference02 - difference13};
}

[[gnu::always_inline]] inline std::array<Complex, 5> butterfly(const std::array<Complex, 5>& x) noexcept
{
    // The second harmonic needs 144 degrees, whose cosine is -cos36 and whose sine is sin36; this
    // is where the changed signs below come from.
    constexpr float cos72 = 0.309017f, cos36 = 0.809017f, sin72 = 0.95105654f, sin36 = 0.58778524f;
    const Complex sum14 = x[1] + x[4], difference14 = (x[1] - x[4]).quarterTurnBack();
    const Complex sum23 = x[2] + x[3], difference23 = (x[2] - x[3]).quarterTurnBack();
    const Complex even1 = x[0] + sum14 * cos72 - sum23 * cos36, odd1 = difference14 * sin72 + difference23 * sin36;
    const Complex even2 = x[0] - sum14 * cos36 + sum23 * cos72, odd2 = difference14 * sin36 - difference23 * sin72;
    return {x[0] + sum14 + sum23, even1 + odd1, even2 + odd2, even2 - odd2, even1 - odd1};
}

std::size_t nextRadix(std::size_t length) noexcept
{
    // Trying 4 before 2 saves passes. Falling through to 5 is right only for lengths made of the
    // factors 2, 3 and 5.
    for (const std::size_t radix : {4, 2, 3})
        if (length % radix == 0)
            return radix;
    return 5;
}

} // namespace

std::size_t fastFftSize(std::size_t size) noexcept
{
    std::size_t power = 1;
    // Sizes up to 16 end as a plain power of two. Larger ones get a power of at least 16 and a
    // multiple of at most 8.
    while ((power < 16 && power < size) || 8 * power < size)
        power *= 2;
    const std::size_t multiple = (size + power - 1) / power;
    // No butterfly exists for 7, so it becomes 8. A size of 700 gives 6 * 128 = 768, while 800
    // would need 7 * 128 and gives 1024.
    return (multiple == 7 ? 8 : multiple) * power;
}

void SplitFft::resize(std::size_t size)
{
    scratch.resize(size);
    passes.clear();
    // A size of 48 is split into radices 4, 4 and 3 at lengths 48, 12 and 3, with strides 1, 4 and
    // 16. A size of 1 has no passes and leaves the data as it is.
    for (std::size_t length = size; length > 1; length /= passes.back().radix) {
        Pass& pass = passes.emplace_back(Pass{nextRadix(length), size / length});
        for (std::size_t index = 0; index < length / pass.radix; ++index) {
            for (std::size_t output = 1; output < pass.radix; ++output) {
                const Complex twiddle = unitPhasor(-static_cast<double>(index * output) / static_cast<double>(length));
                pass.twiddles.re.push_back(twiddle.re);
                pass.twiddles.im.push_back(twiddle.im);
            }
        }
    }
}

template <std::size_t Radix>
void SplitFft::run(const Pass& pass, const SplitComplex& in, SplitComplex& out) noexcept
{
    // In the second pass for 48 points the stride is 4 and the input spacing 12. Index 1, lane 2
    // then reads places 6, 18, 30 and 42 and writes 18, 22, 26 and 30.
    const std::size_t stride = pass.stride, inputSpacing = in.re.size() / Radix;
    const float *inRe = in.re.data(), *inIm = in.im.data();
    float *outRe = out.re.data(), *outIm = out.im.data();

    for (std::size_t index = 0; index < inputSpacing / stride; ++index) {
        std::array<Complex, Radix> twiddles;
        for (std::size_t k = 1; k < Radix; ++k)
            twiddles[k] = {pass.twiddles.re[index * (Radix - 1) + k - 1],
                           pass.twiddles.im[index * (Radix - 1) + k - 1]};

#pragma GCC ivdep
        for (std::size_t lane = 0; lane < stride; ++lane) {
            const std::size_t from = index * stride + lane, to = index * Radix * stride + lane;
            std::array<Complex, Radix> x;
#pragma GCC unroll 5
            for (std::size_t k = 0; k < Radix; ++k)
                x[k] = {inRe[from + k * inputSpacing], inIm[from + k * inputSpacing]};
            const auto y = butterfly(x);
#pragma GCC unroll 5
            for (std::size_t k = 0; k < Radix; ++k) {
                const Complex turned = k == 0 ? y[k] : y[k] * twiddles[k];
                outRe[to + k * stride] = turned.re;
                outIm[to + k * stride] = turned.im;
            }
        }
    }
}

void SplitFft::forward(SplitComplex& data) noexcept
{
    for (const Pass& pass : passes) {
        switch (pass.radix) {
        case 2: run<2>(pass, data, scratch); break;
        case 3: run<3>(pass, data, scratch); break;
        case 4: run<4>(pass, data, scratch); break;
        default: run<5>(pass, data, scratch); break;
        }
        // Exchanges the storage, not the values, so pointers into the arrays taken before the call
        // may refer to `scratch` afterwards. `data` must have the size given to `resize`.
        std::swap(data, scratch);
    }
}

void SplitFft::inverse(SplitComplex& data) noexcept
{
    // Exchanging the real and imaginary parts on both sides conjugates every twiddle.
    std::swap(data.re, data.im);
    forward(data);
    std::swap(data.re, data.im);
}

} // namespace bt6::dsp
