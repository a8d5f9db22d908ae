#include "dsp/math/ConjugateProduct.h"

#include <cstdint>
#include <cstring>

namespace bt6::dsp {

// std::complex multiplies as (ac - bd, ad + bc), each product rounded alone, and only where both parts come out NaN
// does it start again to recover infinities. With the conjugate that is (ac + bd, bc - ad): subtracting a negated
// product is adding it, and a sum is the same in either order. Four bins go into one vector: the pairs (a, b) times
// (c, c) plus the swapped pairs (b, a) times (d, -d), which is exact because negating is. Every hit's alignment
// multiplies 8,192 bins, so this is also built for the wider instruction set; without it each vector is two halves.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
void multiplyByConjugate(std::span<std::complex<float>> spectrum, std::span<const std::complex<float>> other) noexcept
{
    using Eight = float __attribute__((vector_size(32)));
    using Lanes = std::int32_t __attribute__((vector_size(32)));
    using Bits = std::uint32_t __attribute__((vector_size(32)));
    constexpr std::size_t binsPerVector = sizeof(Eight) / sizeof(std::complex<float>);
    constexpr std::uint32_t sign = 0x80000000;
    constexpr Bits oddSigns{0, sign, 0, sign, 0, sign, 0, sign};

    // A complex number is an array of its two parts.
    float* const own = reinterpret_cast<float*>(spectrum.data());
    const float* const theirs = reinterpret_cast<const float*>(other.data());
    std::size_t bin = 0;
    for (; bin + binsPerVector <= spectrum.size(); bin += binsPerVector) {
        Eight parts, otherParts;
        std::memcpy(&parts, own + 2 * bin, sizeof parts);
        std::memcpy(&otherParts, theirs + 2 * bin, sizeof otherParts);
        const Eight swapped = __builtin_shufflevector(parts, parts, 1, 0, 3, 2, 5, 4, 7, 6);
        const Eight reals = __builtin_shufflevector(otherParts, otherParts, 0, 0, 2, 2, 4, 4, 6, 6);
        const Eight imaginaries = __builtin_shufflevector(otherParts, otherParts, 1, 1, 3, 3, 5, 5, 7, 7);
        // A cast between vectors of one size keeps the bits.
        const Eight cross = (Eight)((Bits)(swapped * imaginaries) ^ oddSigns);
        const Eight product = parts * reals + cross;
        const Lanes notANumber = product != product;
        const Lanes bothParts = notANumber & __builtin_shufflevector(notANumber, notANumber, 1, 0, 3, 2, 5, 4, 7, 6);
        if (bothParts[0] | bothParts[2] | bothParts[4] | bothParts[6]) [[unlikely]] {
            for (std::size_t each = bin; each < bin + binsPerVector; ++each)
                spectrum[each] *= std::conj(other[each]);
            continue;
        }
        std::memcpy(own + 2 * bin, &product, sizeof product);
    }
    for (; bin < spectrum.size(); ++bin)
        spectrum[bin] *= std::conj(other[bin]);
}

} // namespace bt6::dsp
