#pragma once

namespace bt6::kitsense {

/// How matrix products are computed. The three packed levels give identical bits.
enum class KernelLevel : int {
    Blas = 0,     ///< OpenBLAS or plain loops, on weights as they are stored.
    Portable = 1, ///< Plain loops on packed weights.
    Avx2 = 2,
    Avx512 = 3,
};

/// Whether both the processor and the operating system support AVX2 with fused multiply-add.
bool hasAvx2Fma() noexcept;

/// `Avx512`, `Avx2`, or `Blas` on a processor with neither.
KernelLevel bestKernelLevel() noexcept;

} // namespace bt6::kitsense
