#include "engine/InputGuard.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>

namespace bt6::engine {
namespace {

struct Scan {
    bool finite = true;
    bool positiveZero = true;
};

/// A sample is infinite or NaN when its magnitude's bits reach those of infinity; it is +0 when it has no bit set.
/// The magnitude is a positive signed number, and both answers are kept as ORs of whole words, which the compiler
/// turns into vectors; every block's input goes through it, so it is also built for the wider instruction set.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
Scan scan(std::span<const float> samples) noexcept
{
    constexpr std::int32_t magnitudeBits = 0x7fffffff, infinityBits = 0x7f800000;
    std::int32_t reached = 0, set = 0;
    for (const float sample : samples) {
        const auto bits = std::bit_cast<std::int32_t>(sample);
        reached |= -static_cast<std::int32_t>((bits & magnitudeBits) >= infinityBits);
        set |= bits;
    }
    return {reached == 0, set == 0};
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

void InputGuard::clean(LaneInputSet& inputs) noexcept
{
    // A host's buffer often stands for several pairs (the main input and the heard lane's), and is checked once. The
    // list of those checked is left unfilled beyond its count: every block asks, and most pairs are absent.
    struct Checked {
        const float* left;
        const float* right;
        int copy; ///< the index of the finite copy that stands for the pair, or `original`
        bool positiveZero;
    };
    constexpr int original = -1;
    std::array<Checked, mostPairs> checked;
    std::size_t checkedCount = 0;
    int used = 0;
    // Cleans one pair in place, and says whether it is +0; a pair without a left channel counts as +0.
    const auto cleanPresent = [&](ConstStereoSpan& pair, bool knownPositiveZero) {
        pair = pair.slice(0, inputs.frames);
        if (pair.left.empty() && pair.right.empty())
            return true;
        const float* const left = pair.left.data();
        const float* const right = pair.right.data();
        const auto seen = std::span(checked).first(checkedCount);
        const auto same = std::ranges::find_if(
            seen, [&](const Checked& each) { return each.left == left && each.right == right; });
        if (same != seen.end()) {
            if (same->copy != original)
                pair = copies[static_cast<std::size_t>(same->copy)].first(inputs.frames);
            return pair.empty() || same->positiveZero;
        }
        // A pair that the caller proved +0 is finite too.
        if (knownPositiveZero) {
            checked[checkedCount++] = {left, right, original, true};
            return true;
        }
        const Scan leftScan = scan(pair.left), rightScan = scan(pair.right);
        int copyIndex = original;
        if (!leftScan.finite || !rightScan.finite) {
            copyIndex = used++;
            const auto copy = copies[static_cast<std::size_t>(copyIndex)].first(inputs.frames);
            copyFinite(pair.left, copy.left);
            copyFinite(pair.right, copy.right);
            pair = copy;
        }
        const bool positiveZero = leftScan.positiveZero && rightScan.positiveZero;
        checked[checkedCount++] = {left, right, copyIndex, positiveZero};
        return pair.empty() || positiveZero;
    };
    // Most pairs are absent, and are passed over without the call.
    const auto clean = [&](ConstStereoSpan& pair, bool knownPositiveZero = false) {
        return (pair.left.empty() && pair.right.empty()) || cleanPresent(pair, knownPositiveZero);
    };

    inputs.mainSilent = clean(inputs.mainIn, inputs.mainSilent);
    clean(inputs.kitBus);
    clean(inputs.sparePair);
    for (std::size_t lane = 0; lane < inputs.laneIn.size(); ++lane)
        inputs.laneSilent[lane] = clean(inputs.laneIn[lane]);
    if (inputs.extraPairs)
        for (auto& pair : *inputs.extraPairs)
            clean(pair);
}

} // namespace bt6::engine
