#include "engine/SignalRing.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace bt6::engine {
namespace {

// A read gives each held sample as it was appended and silence for every other one, whatever the buffer held
// before: windows wholly before, across the start of, inside, across the ring's wrap, across the end of and wholly
// after the run that the ring holds.
TEST(SignalRing, ReadsHeldSamplesAndSilenceForTheRest)
{
    constexpr std::int64_t capacity = 16;
    SignalRing ring;
    ring.setCapacity(capacity);
    // A first run that the second replaces, then 27 samples of which the ring keeps the last 16 (indices 111..126).
    ring.append(3, std::vector<float>(5, 9.0f));
    std::vector<float> samples(27);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = i % 5 == 0 ? -0.0f : 0.25f * static_cast<float>(i) + 1.0f;
    ring.append(100, samples);
    ASSERT_EQ(ring.begin(), 111);
    ASSERT_EQ(ring.end(), 127);

    const auto expected = [&](std::int64_t index) {
        return index >= 111 && index < 127 ? samples[static_cast<std::size_t>(index - 100)] : 0.0f;
    };
    for (const auto& [first, count] : std::initializer_list<std::pair<std::int64_t, int>>{
             {90, 10}, {105, 9}, {105, 30}, {111, 16}, {113, 5}, {118, 7}, {120, 12}, {127, 4}, {0, 0}}) {
        std::vector<float> out(static_cast<std::size_t>(count), std::numeric_limits<float>::quiet_NaN());
        ring.read(first, out);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(out[static_cast<std::size_t>(i)]),
                      std::bit_cast<std::uint32_t>(expected(first + i)))
                << "read from " << first << ", sample " << first + i;
    }
}

} // namespace
} // namespace bt6::engine
