/*
 * Asks the processor for its vector instructions and picks a level, considering AVX-512 only where
 * AVX2 and FMA are both present.
 */
#include "models/kernels/KernelLevel.h"

namespace bt6::kitsense {

bool hasAvx2Fma() noexcept
{
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return supported;
}

KernelLevel bestKernelLevel() noexcept
{
    if (!hasAvx2Fma())
        return KernelLevel::Blas;
    return __builtin_cpu_supports("avx512f") ? KernelLevel::Avx512 : KernelLevel::Avx2;
}

} // namespace bt6::kitsense
