/*
 * Maps a kernel's enum value to the SPIR-V words that the included headers hold as arrays. One
 * table keeps a view of each array, with the length taken from the array's type, so a lookup is a
 * plain index and copies no words. VulkanBackend reads them when it builds its pipelines.
 */
#include "models/gpu/KernelSet.h"

#include <cstdint>

#include "models/gpu/kernels/attendAcrossBands.h"
#include "models/gpu/kernels/attendAlongTime.h"
#include "models/gpu/kernels/combine.h"
#include "models/gpu/kernels/combineFifo.h"
#include "models/gpu/kernels/geluBias.h"
#include "models/gpu/kernels/gemmAdd.h"
#include "models/gpu/kernels/gemmAddIndexed.h"
#include "models/gpu/kernels/gemmGelu.h"
#include "models/gpu/kernels/gemmGeluIndexed.h"
#include "models/gpu/kernels/gemmStore.h"
#include "models/gpu/kernels/gemmStoreIndexed.h"
#include "models/gpu/kernels/headDecode.h"
#include "models/gpu/kernels/headDecodeIndexed.h"
#include "models/gpu/kernels/headProject.h"
#include "models/gpu/kernels/headProjectIndexed.h"
#include "models/gpu/kernels/layerNorm.h"
#include "models/gpu/kernels/ringAppend.h"

#include <array>

namespace bt6::gpu {

namespace {

template <std::size_t n>
constexpr std::span<const std::uint32_t> words(const std::uint32_t (&array)[n]) noexcept
{
    return {array, n};
}

} // namespace

std::span<const std::uint32_t> kernelWords(Kernel kernel) noexcept
{
    // The order must match the Kernel enum entry for entry, since the enum value is the index:
    // GemmStore is 5, so its words stand sixth. A forgotten entry would still compile and leave an
    // empty view at the end, which buildPipeline treats as a failure.
    static const std::array<std::span<const std::uint32_t>, kernelCount> table{
        words(geluBiasWords),          words(layerNormWords),
        words(ringAppendWords),        words(attendAcrossBandsWords),
        words(attendAlongTimeWords),   words(gemmStoreWords),
        words(gemmGeluWords),          words(gemmAddWords),
        words(gemmStoreIndexedWords),  words(gemmGeluIndexedWords),
        words(gemmAddIndexedWords),    words(headProjectWords),
        words(headDecodeWords),        words(headProjectIndexedWords),
        words(headDecodeIndexedWords), words(combineWords),
        words(combineFifoWords)};
    return table[static_cast<std::size_t>(kernel)];
}

} // namespace bt6::gpu
