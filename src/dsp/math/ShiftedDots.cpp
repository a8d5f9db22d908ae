#include "dsp/math/ShiftedDots.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace bt6::dsp {

namespace {

using Eight = float __attribute__((vector_size(32)));
using Four = double __attribute__((vector_size(32)));
static_assert(sizeof(Eight) / sizeof(float) == shiftedDotLanes);

/// Eight floats from `at` on where the signal moves from lane to lane, else the one at `at` in every lane. These are
/// inlined into each version of their callers, so that they have their vectors (and take no vector by value).
template <bool moves>
[[gnu::always_inline]] inline void loadLanes(const float* at, Eight& out) noexcept
{
    if constexpr (moves) {
        std::memcpy(&out, at, sizeof out);
    } else {
        const float one = *at;
        out = Eight{one, one, one, one, one, one, one, one};
    }
}

/// The products of sample `i` of every lane.
template <bool firstMoves, bool secondMoves>
[[gnu::always_inline]] inline void productsAt(const float* first, const float* second, int i, Eight& out) noexcept
{
    Eight a, b;
    loadLanes<firstMoves>(first + i, a);
    loadLanes<secondMoves>(second + i, b);
    out = a * b;
}

/// The eight floats as doubles, the first four lanes and the last four.
[[gnu::always_inline]] inline void widen(const Eight& values, Four& low, Four& high) noexcept
{
    low = __builtin_convertvector(__builtin_shufflevector(values, values, 0, 1, 2, 3), Four);
    high = __builtin_convertvector(__builtin_shufflevector(values, values, 4, 5, 6, 7), Four);
}

/// Every lane follows std::transform_reduce's steps: four products at a time, in float, summed as (p0 + p1) and
/// (p2 + p3), those two added in double and then to the sum; the last few products each added in double.
template <bool firstMoves, bool secondMoves>
[[gnu::always_inline]] inline void eightDots(const float* first, const float* second, int length, double* out) noexcept
{
    Four low{}, high{};
    int i = 0;
    for (; i + 4 <= length; i += 4) {
        Eight p0, p1, p2, p3;
        productsAt<firstMoves, secondMoves>(first, second, i, p0);
        productsAt<firstMoves, secondMoves>(first, second, i + 1, p1);
        productsAt<firstMoves, secondMoves>(first, second, i + 2, p2);
        productsAt<firstMoves, secondMoves>(first, second, i + 3, p3);
        Four low01, high01, low23, high23;
        widen(p0 + p1, low01, high01);
        widen(p2 + p3, low23, high23);
        low += low01 + low23;
        high += high01 + high23;
    }
    for (; i < length; ++i) {
        Eight p;
        productsAt<firstMoves, secondMoves>(first, second, i, p);
        Four pLow, pHigh;
        widen(p, pLow, pHigh);
        low += pLow;
        high += pHigh;
    }
    std::memcpy(out, &low, sizeof low);
    std::memcpy(out + 4, &high, sizeof high);
}

} // namespace

// The attacks of every hit are compared at some seventy lags, three dot products each, so this is also built for the
// wider instruction set.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
void shiftedDots(const float* first, const float* second, int length, Shifted shifted, std::span<double> out) noexcept
{
    const bool firstMoves = shifted != Shifted::second;
    const bool secondMoves = shifted != Shifted::first;
    if (out.size() == shiftedDotLanes) {
        if (shifted == Shifted::first)
            eightDots<true, false>(first, second, length, out.data());
        else if (shifted == Shifted::second)
            eightDots<false, true>(first, second, length, out.data());
        else
            eightDots<true, true>(first, second, length, out.data());
        return;
    }
    // Fewer lanes than a vector would read past what they own.
    for (std::size_t j = 0; j < out.size(); ++j) {
        const float* a = first + (firstMoves ? j : 0);
        const float* b = second + (secondMoves ? j : 0);
        out[j] = std::transform_reduce(a, a + std::max(length, 0), b, 0.0);
    }
}

} // namespace bt6::dsp
