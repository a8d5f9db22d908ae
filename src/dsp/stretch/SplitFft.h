#pragma once

#include <cstddef>
#include <vector>

namespace bt6::dsp {

/// The smallest size of the form {1..6, 8} * 2^k that is at least `size`, as far as that is quick to transform.
std::size_t fastFftSize(std::size_t size) noexcept;

/// Complex values with their real and imaginary parts in arrays of their own, the layout that vectorises.
struct SplitComplex {
    void resize(std::size_t size)
    {
        re.assign(size, 0.0f);
        im.assign(size, 0.0f);
    }

    std::vector<float> re;
    std::vector<float> im;
};

/// An unscaled complex FFT for the sizes that `fastFftSize` gives, in self-sorting (Stockham) passes.
class SplitFft {
public:
    /// Allocates. The size has no prime factor above 5.
    void resize(std::size_t size);

    /// In place, though `data` may end up with other storage.
    void forward(SplitComplex& data) noexcept;
    void inverse(SplitComplex& data) noexcept;

private:
    struct Pass {
        std::size_t radix;
        /// The number of interleaved sub-transforms that the earlier passes have left.
        std::size_t stride;
        /// For each butterfly, the twiddles of all its outputs but the first.
        SplitComplex twiddles;
    };

    template <std::size_t Radix>
    static void run(const Pass& pass, const SplitComplex& in, SplitComplex& out) noexcept;

    std::vector<Pass> passes;
    SplitComplex scratch;
};

} // namespace bt6::dsp
