#include "dsp/strip/BlockLevel.h"

#include "dsp/math/Levels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

// No vector below crosses a real call, so their calling convention is of no concern.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace bt6::dsp {

namespace {

/// Every sample's bits, or'd together: 32 at a time in four vectors, so that a block of 128 takes four steps, then
/// eight at a time. Silence is asked of most blocks several times, so this is also built for the wider instruction
/// set.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
std::uint32_t orOfBits(std::span<const float> block) noexcept
{
    using Eight = std::uint32_t __attribute__((vector_size(32)));
    constexpr std::size_t width = sizeof(Eight) / sizeof(float);
    const auto load = [&](std::size_t at) {
        Eight bits;
        std::memcpy(&bits, &block[at], sizeof bits);
        return bits;
    };
    Eight first{}, second{}, third{}, fourth{};
    std::size_t start = 0;
    for (; start + 4 * width <= block.size(); start += 4 * width) {
        first |= load(start);
        second |= load(start + width);
        third |= load(start + 2 * width);
        fourth |= load(start + 3 * width);
    }
    for (; start + width <= block.size(); start += width)
        first |= load(start);
    const Eight any = (first | second) | (third | fourth);
    std::uint32_t all = 0;
    for (std::size_t i = 0; i < width; ++i)
        all |= any[i];
    for (; start < block.size(); ++start)
        all |= std::bit_cast<std::uint32_t>(block[start]);
    return all;
}

} // namespace

/// A hundred and twenty-eight samples a step in sixteen vectors, then eight at a time; channels that follow each other
/// in memory, as a host's buffer often lays them, are filled as one. The loop is kept from becoming a call to
/// `memset`, which is what it saves.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
#if !defined(__clang__)
__attribute__((optimize("no-tree-loop-distribute-patterns")))
#endif
void fillPositiveZero(std::span<float* const> channels, std::size_t frames) noexcept
{
    using Eight = std::uint32_t __attribute__((vector_size(32)));
    constexpr std::size_t width = sizeof(Eight) / sizeof(float);
    const Eight zero{};
    // Blocks shorter than a vector are common where a host splits its blocks finely: no run to look for, no vector.
    if (frames < width) {
        for (float* const channel : channels)
            for (std::size_t frame = 0; frame < frames; ++frame)
                channel[frame] = 0.0f;
        return;
    }
    for (std::size_t first = 0; first < channels.size();) {
        float* const run = channels[first];
        std::size_t length = frames;
        for (++first; first < channels.size() && channels[first] == run + length; ++first)
            length += frames;

        const auto store = [&](std::size_t at) { std::memcpy(run + at, &zero, sizeof zero); };
        std::size_t start = 0;
        for (; start + 16 * width <= length; start += 16 * width)
#pragma GCC unroll 16
            for (std::size_t step = 0; step < 16; ++step)
                store(start + step * width);
        for (; start + width <= length; start += width)
            store(start);
        for (; start < length; ++start)
            run[start] = 0.0f;
    }
}

bool isSilent(std::span<const float> block) noexcept
{
    if (!block.empty() && block.front() != 0.0f)
        return false;
    // The shift drops the sign.
    return orOfBits(block) << 1 == 0;
}

bool isPositiveZero(std::span<const float> block) noexcept
{
    if (!block.empty() && std::bit_cast<std::uint32_t>(block.front()) != 0)
        return false;
    return orOfBits(block) == 0;
}

float stereoPeak(std::span<const float> left, std::span<const float> right) noexcept
{
    return std::max(peakAbs(left), peakAbs(right));
}

} // namespace bt6::dsp
