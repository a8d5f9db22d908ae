#include "dsp/math/GoertzelBank.h"

#include "dsp/math/HannWindow.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

namespace bt6::dsp {

namespace {

// No vector below crosses a real call, so their calling convention is of no concern.
#pragma GCC diagnostic ignored "-Wpsabi"

using Eight = float __attribute__((vector_size(32)));
constexpr int eightWide = static_cast<int>(sizeof(Eight) / sizeof(float));
/// Filters whose states stay in registers across a run of samples, in the wider instruction set and in the plain one.
constexpr int tileFilters = 16;
constexpr int tileEights = tileFilters / eightWide;
/// Samples windowed at once, and then fed to every tile.
constexpr int runSamples = 256;

struct Tile {
    std::array<Eight, tileEights> coefficient;
    std::array<Eight, tileEights> s1;
    std::array<Eight, tileEights> s2;
};

/// `s0 = x + c s1 - s2`, taking two samples a round so that the states swap places instead of being copied. The
/// states are copied in and out, so that the input cannot be taken to alias them and they stay in registers.
[[gnu::always_inline]] inline void runTile(Tile& tile, const float* input, int count) noexcept
{
    auto [c, a, b] = tile;
    int n = 0;
    for (; n + 1 < count; n += 2) {
        const Eight x = Eight{} + input[n];
#pragma GCC unroll 2
        for (int j = 0; j < tileEights; ++j)
            b[j] = x + c[j] * a[j] - b[j];
        const Eight y = Eight{} + input[n + 1];
#pragma GCC unroll 2
        for (int j = 0; j < tileEights; ++j)
            a[j] = y + c[j] * b[j] - a[j];
    }
    if (n < count) {
        const Eight x = Eight{} + input[n];
#pragma GCC unroll 2
        for (int j = 0; j < tileEights; ++j) {
            const Eight s0 = x + c[j] * a[j] - b[j];
            b[j] = a[j];
            a[j] = s0;
        }
    }
    tile = {c, a, b};
}

} // namespace

// A tom's pitch is measured several times in some blocks, so this is also built for the wider instruction set.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
void windowedGoertzelPowers(std::span<const float> stretch, std::span<const float> window,
                            std::span<const float> coefficients, std::span<float> powers) noexcept
{
    assert(std::ssize(coefficients) <= goertzelBankCapacity && powers.size() == coefficients.size());
    assert(window.empty() || window.size() == stretch.size());
    const auto filters = static_cast<int>(std::min<std::ptrdiff_t>(std::ssize(coefficients), goertzelBankCapacity));
    const int tiles = (filters + tileFilters - 1) / tileFilters;

    // Unused lanes of the last tile run with a coefficient of 0, which keeps them finite.
    std::array<float, goertzelBankCapacity> padded{};
    std::copy_n(coefficients.begin(), filters, padded.begin());
    std::array<Tile, goertzelBankCapacity / tileFilters> bank{};
    for (int t = 0; t < tiles; ++t)
        std::memcpy(bank[t].coefficient.data(), &padded[t * tileFilters], sizeof bank[t].coefficient);

    const auto length = static_cast<int>(stretch.size());
    std::array<float, runSamples> input;
    for (int start = 0; start < length; start += runSamples) {
        const int count = std::min(runSamples, length - start);
        if (window.size() == stretch.size()) {
            for (int n = 0; n < count; ++n)
                input[n] = stretch[start + n] * window[start + n];
        } else {
            for (int n = 0; n < count; ++n)
                input[n] = stretch[start + n] * static_cast<float>(hann(start + n, length - 1));
        }
        for (int t = 0; t < tiles; ++t)
            runTile(bank[t], input.data(), count);
    }

    std::array<float, goertzelBankCapacity> s1;
    std::array<float, goertzelBankCapacity> s2;
    for (int t = 0; t < tiles; ++t) {
        std::memcpy(&s1[t * tileFilters], bank[t].s1.data(), sizeof bank[t].s1);
        std::memcpy(&s2[t * tileFilters], bank[t].s2.data(), sizeof bank[t].s2);
    }
    for (int i = 0; i < filters; ++i)
        powers[i] = s1[i] * s1[i] + s2[i] * s2[i] - padded[i] * s1[i] * s2[i];
}

} // namespace bt6::dsp
