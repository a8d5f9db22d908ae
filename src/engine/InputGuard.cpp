#include "engine/InputGuard.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace bt6::engine {
namespace {

/// Written without a branch, so that it vectorises.
bool allFinite(std::span<const float> samples) noexcept
{
    constexpr std::uint32_t exponentBits = 0x7f800000;
    std::uint32_t found = 0;
    for (const float sample : samples)
        found |= (std::bit_cast<std::uint32_t>(sample) & exponentBits) == exponentBits;
    return found == 0;
}

void copyFinite(std::span<const float> source, std::span<float> target) noexcept
{
    std::ranges::transform(source, target.begin(), [](float sample) { return std::isfinite(sample) ? sample : 0.0f; });
}

} // namespace

void InputGuard::prepare(int blockSize)
{
    for (auto& copy : copies)
        copy.resize(blockSize);
}

LaneInputSet InputGuard::clean(LaneInputSet inputs) noexcept
{
    std::size_t used = 0;
    inputs.forEachPair([&](ConstStereoSpan& pair) {
        pair = pair.slice(0, inputs.frames);
        if (allFinite(pair.left) && allFinite(pair.right))
            return;
        const auto copy = copies[used++].first(inputs.frames);
        copyFinite(pair.left, copy.left);
        copyFinite(pair.right, copy.right);
        pair = copy;
    });
    return inputs;
}

} // namespace bt6::engine
