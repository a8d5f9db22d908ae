#include "engine/InputGuard.h"

#include "core/FixedList.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace bt6::engine {
namespace {

/// A sample is infinite or NaN when its magnitude's bits reach those of infinity. The largest magnitude is kept in
/// eight columns of fixed width, which the compiler turns into one vector at any optimisation level.
bool allFinite(std::span<const float> samples) noexcept
{
    constexpr std::uint32_t magnitudeBits = 0x7fffffff, infinityBits = 0x7f800000;
    constexpr std::size_t width = 8;
    std::array<std::uint32_t, width> largest{};
    const std::size_t whole = samples.size() / width * width;
    for (std::size_t start = 0; start < whole; start += width)
        for (std::size_t i = 0; i < width; ++i)
            largest[i] = std::max(largest[i], std::bit_cast<std::uint32_t>(samples[start + i]) & magnitudeBits);
    for (std::size_t i = whole; i < samples.size(); ++i)
        largest[0] = std::max(largest[0], std::bit_cast<std::uint32_t>(samples[i]) & magnitudeBits);
    return std::ranges::max(largest) < infinityBits;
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
    // A host's buffer often stands for several pairs (the main input and the heard lane's), and is checked once.
    struct Checked {
        const float* left;
        const float* right;
        ConstStereoSpan clean;
    };
    core::FixedList<Checked, mostPairs> checked;
    std::size_t used = 0;
    inputs.forEachPair([&](ConstStereoSpan& pair) {
        pair = pair.slice(0, inputs.frames);
        if (pair.left.empty() && pair.right.empty())
            return;
        const auto same = std::ranges::find_if(checked, [&](const Checked& seen) {
            return seen.left == pair.left.data() && seen.right == pair.right.data();
        });
        if (same != checked.end()) {
            pair = same->clean;
            return;
        }
        const float* const left = pair.left.data();
        const float* const right = pair.right.data();
        if (!allFinite(pair.left) || !allFinite(pair.right)) {
            const auto copy = copies[used++].first(inputs.frames);
            copyFinite(pair.left, copy.left);
            copyFinite(pair.right, copy.right);
            pair = copy;
        }
        checked.push({left, right, pair});
    });
    return inputs;
}

} // namespace bt6::engine
