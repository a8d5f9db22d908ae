#pragma once

#include <cstdint>
#include <span>

namespace bt6::gpu {

/// The compute kernels, in the order in which their pipelines are built: five base kernels, six matrix products,
/// then the four of the head and the two that apply its filters.
enum class Kernel : int {
    GeluBias,
    LayerNorm,
    RingAppend,
    AttendAcrossBands,
    AttendAlongTime,
    GemmStore,
    GemmGelu,
    GemmAdd,
    GemmStoreIndexed,
    GemmGeluIndexed,
    GemmAddIndexed,
    HeadProject,
    HeadDecode,
    HeadProjectIndexed,
    HeadDecodeIndexed,
    Combine,
    CombineFifo,
};

inline constexpr int kernelCount = 17;
/// The kernels without which no run is possible; the head's may fail alone.
inline constexpr int bodyKernelCount = 11;
/// The head's kernels end here; the filters' follow.
inline constexpr int headKernelEnd = 15;

/// The kernel's SPIR-V, compiled with the program.
std::span<const std::uint32_t> kernelWords(Kernel kernel) noexcept;

} // namespace bt6::gpu
