/*
 * Pushes stretches of sound and silence through the scope's ring in blocks, keeping the whole
 * history alongside. After each stretch it checks the total frame count and compares the newest
 * samples the ring can hold with the mid of left and right, bit for bit.
 */
#include "dsp/strip/MeterHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <vector>

namespace bt6::dsp {
namespace {

using Signal = std::vector<float>;

void pushEach(ScopeRing& ring, const Signal& left, const Signal& right, std::size_t blockFrames)
{
    // The last block may be short: 200 frames go in as 128 and 72.
    for (std::size_t first = 0; first < left.size(); first += blockFrames) {
        const std::size_t count = std::min(blockFrames, left.size() - first);
        ring.push(std::span(left).subspan(first, count), std::span(right).subspan(first, count));
    }
}

// Silence after a sound must still overwrite it, including a mid of -0 and a sound that cancels to +0.
TEST(ScopeRing, KeepsTheLatestMidSamplesThroughSilence)
{
    const auto ring = std::make_unique<ScopeRing>();
    constexpr std::size_t length = ScopeRing::length, block = 128;
    struct Stretch {
        std::size_t frames;
        float left, right;
    };
    // The silence of length - 100 leaves the last 100 frames of the sound before it, at a mid of
    // 0.375, inside the window.
    const Stretch stretches[] = {{length + 300, 0.0f, 0.0f}, {200, 0.5f, 0.25f},   {length - 100, 0.0f, 0.0f},
                                 {50, -0.0f, -0.0f},          {60, 0.3f, -0.3f},    {length + 1000, 0.0f, 0.0f},
                                 {7, 1.0f, 0.0f},             {length / 2, 0.0f, 0.0f}};
    Signal left, right;
    for (const auto& stretch : stretches) {
        const std::size_t pushed = left.size();
        left.insert(left.end(), stretch.frames, stretch.left);
        right.insert(right.end(), stretch.frames, stretch.right);
        pushEach(*ring, Signal(left.begin() + pushed, left.end()), Signal(right.begin() + pushed, right.end()), block);

        ASSERT_EQ(ring->writeCount(), left.size());
        // Indices count from the first frame ever pushed, and only the latest `length` of them can
        // still be read.
        for (std::uint64_t index = left.size() > length ? left.size() - length : 0; index < left.size(); ++index) {
            const float expected = (left[index] + right[index]) * 0.5f;
            // Bits are compared because -0 and +0 are equal as floats.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(ring->sample(index)), std::bit_cast<std::uint32_t>(expected))
                << "sample " << index << " after " << left.size();
        }
    }
}

} // namespace
} // namespace bt6::dsp
