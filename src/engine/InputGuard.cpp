#include "engine/InputGuard.h"

#include "core/FixedList.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace bt6::engine {
namespace {

/// A sample is infinite or NaN when its magnitude's bits reach those of infinity. The magnitude is a positive signed
/// number, and the comparisons are gathered in eight columns of fixed width, which the compiler turns into vectors of
/// the baseline instruction set at any optimisation level.
bool allFinite(std::span<const float> samples) noexcept
{
    constexpr std::int32_t magnitudeBits = 0x7fffffff, infinityBits = 0x7f800000;
    const auto reaches = [](float sample) -> std::int32_t {
        return -static_cast<std::int32_t>((std::bit_cast<std::int32_t>(sample) & magnitudeBits) >= infinityBits);
    };
    constexpr std::size_t width = 8;
    std::array<std::int32_t, width> reached{};
    const std::size_t whole = samples.size() / width * width;
    for (std::size_t start = 0; start < whole; start += width)
        for (std::size_t i = 0; i < width; ++i)
            reached[i] |= reaches(samples[start + i]);
    for (std::size_t i = whole; i < samples.size(); ++i)
        reached[0] |= reaches(samples[i]);
    return std::ranges::all_of(reached, [](std::int32_t any) { return any == 0; });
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
