#include "engine/audition/AuditionArchive.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace bt6::engine {
namespace {

// Frames go out left, right, left, right; an infinity or a NaN on either side, wherever it lies against the runs the
// loop works in, comes out as +0, and every finite sample, -0 and denormals among them, keeps its bits.
TEST(InterleaveFinite, KeepsFiniteSamplesBitForBitAndZeroesTheRest)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> finite{-0.0f, std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::max(),
                                    0.5f, -1e-30f};
    for (const std::size_t frames : {std::size_t{1}, std::size_t{8}, std::size_t{13}, std::size_t{128}}) {
        for (const float bad : {inf, -inf, nan, -nan}) {
            std::vector<float> left(frames), right(frames);
            for (std::size_t i = 0; i < frames; ++i) {
                left[i] = finite[i % finite.size()];
                right[i] = i % 3 == 1 ? bad : finite[(i + 2) % finite.size()];
            }
            left[frames - 1] = bad;
            std::vector<float> out(2 * frames, 7.0f);
            interleaveFinite(left.data(), right.data(), out);
            for (std::size_t i = 0; i < frames; ++i) {
                const auto expect = [](float x) { return std::bit_cast<std::uint32_t>(std::isfinite(x) ? x : 0.0f); };
                EXPECT_EQ(std::bit_cast<std::uint32_t>(out[2 * i]), expect(left[i])) << frames << ' ' << i;
                EXPECT_EQ(std::bit_cast<std::uint32_t>(out[2 * i + 1]), expect(right[i])) << frames << ' ' << i;
            }
        }
    }

    // A block of +0 comes out as +0 throughout; one -0 in it keeps its sign.
    for (const float odd : {0.0f, -0.0f}) {
        std::vector<float> left(128, 0.0f), right(128, 0.0f), out(256, 7.0f);
        right[77] = odd;
        interleaveFinite(left.data(), right.data(), out);
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(out[i]), std::bit_cast<std::uint32_t>(i == 155 ? odd : 0.0f)) << i;
    }
}

} // namespace
} // namespace bt6::engine
