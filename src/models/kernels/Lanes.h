#pragma once

#include "models/kernels/KernelLevel.h"

#include <cstring>

// No vector below crosses a real call, so their calling convention is of no concern.
#pragma GCC diagnostic ignored "-Wpsabi"

/// Eight-lane arithmetic that is written once and compiled twice, for SSE2 and for AVX2. Both builds do the same
/// operations in the same order, so they give identical bits. For kernel source files only.
namespace bt6::kitsense::lanes {

inline constexpr int width = 8;
using Floats = float __attribute__((vector_size(width * sizeof(float))));
using Ints = int __attribute__((vector_size(width * sizeof(int))));

template <class Vector = Floats>
[[gnu::always_inline]] inline Vector load(const float* source) noexcept
{
    Vector value;
    std::memcpy(&value, source, sizeof value);
    return value;
}

[[gnu::always_inline]] inline void store(float* target, const Floats& value) noexcept
{
    std::memcpy(target, &value, sizeof value);
}

[[gnu::always_inline]] inline Floats splat(float x) noexcept
{
    return Floats{x, x, x, x, x, x, x, x};
}

/// A NaN gives `floor`.
[[gnu::always_inline]] inline Floats atLeast(const Floats& value, float floor) noexcept
{
    return value > splat(floor) ? value : splat(floor);
}

[[gnu::always_inline]] inline float sum(const Floats& v) noexcept
{
    return ((v[0] + v[4]) + (v[2] + v[6])) + ((v[1] + v[5]) + (v[3] + v[7]));
}

inline float dot(const float* a, const float* b, int count) noexcept
{
    int i = 0;
    Floats partial{};
    for (; i + width <= count; i += width)
        partial += load(a + i) * load(b + i);
    float total = sum(partial);
    for (; i < count; ++i)
        total += a[i] * b[i];
    return total;
}

inline void addScaled(float* sums, const float* values, float weight, int count) noexcept
{
    int i = 0;
    for (; i + width <= count; i += width)
        store(sums + i, load(sums + i) + weight * load(values + i));
    for (; i < count; ++i)
        sums[i] += weight * values[i];
}

template <class Kernel>
[[gnu::target("avx2,fma"), gnu::flatten]] void runAvx2(const Kernel& kernel) noexcept
{
    kernel();
}

/// Runs `kernel`, and all that it calls inline, with the widest instructions that the processor has.
template <class Kernel>
void runWidest(const Kernel& kernel) noexcept
{
    if (hasAvx2Fma())
        runAvx2(kernel);
    else
        kernel();
}

} // namespace bt6::kitsense::lanes
