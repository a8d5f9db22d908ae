#include "dsp/math/ConjugateProduct.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace bt6::dsp {

// std::complex multiplies as (ac - bd, ad + bc), each product rounded alone, and only where both parts come out NaN
// does it start again to recover infinities. With the conjugate that is (ac + bd, bc - ad): subtracting a negated
// product is adding it, and a sum is the same in either order. Two bins go into one vector: the pair (a, b) times
// (c, c) plus the swapped pair (b, a) times (d, -d), which is exact because negating is.
void multiplyByConjugate(std::span<std::complex<float>> spectrum, std::span<const std::complex<float>> other) noexcept
{
    std::size_t bin = 0;
#if defined(__SSE__)
    using Four = float __attribute__((vector_size(16)));
    using Lanes = std::int32_t __attribute__((vector_size(16)));
    using Bits = std::uint32_t __attribute__((vector_size(16)));
    constexpr Bits oddSigns{0, 0x80000000, 0, 0x80000000};
    static_assert(sizeof(Four) == 2 * sizeof(std::complex<float>));
    // A complex number is an array of its two parts.
    float* const own = reinterpret_cast<float*>(spectrum.data());
    const float* const theirs = reinterpret_cast<const float*>(other.data());
    for (; bin + 2 <= spectrum.size(); bin += 2) {
        Four pair, otherPair;
        std::memcpy(&pair, own + 2 * bin, sizeof pair);
        std::memcpy(&otherPair, theirs + 2 * bin, sizeof otherPair);
        const Four swapped = __builtin_shuffle(pair, Lanes{1, 0, 3, 2});
        const Four reals = __builtin_shuffle(otherPair, Lanes{0, 0, 2, 2});
        const Four imaginaries = __builtin_shuffle(otherPair, Lanes{1, 1, 3, 3});
        const Four cross = std::bit_cast<Four>(std::bit_cast<Bits>(swapped * imaginaries) ^ oddSigns);
        const Four product = pair * reals + cross;
        const auto notANumber = std::bit_cast<Lanes>(product != product);
        if ((notANumber[0] & notANumber[1]) | (notANumber[2] & notANumber[3])) [[unlikely]] {
            spectrum[bin] *= std::conj(other[bin]);
            spectrum[bin + 1] *= std::conj(other[bin + 1]);
            continue;
        }
        std::memcpy(own + 2 * bin, &product, sizeof product);
    }
#endif
    for (; bin < spectrum.size(); ++bin)
        spectrum[bin] *= std::conj(other[bin]);
}

} // namespace bt6::dsp
