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

// Silence appended as such reads back as a block of +0 appended sample by sample would: after sound that fills the
// ring, silences shorter and longer than the ring, a run that begins elsewhere, and sound again.
TEST(SignalRing, AppendsSilenceAsABlockOfZeros)
{
    constexpr std::int64_t capacity = 16;
    SignalRing told;
    SignalRing plain;
    told.setCapacity(capacity);
    plain.setCapacity(capacity);
    const auto sound = [](int count, float base) {
        std::vector<float> samples(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            samples[static_cast<std::size_t>(i)] = i % 3 == 0 ? -0.0f : base + static_cast<float>(i);
        return samples;
    };
    const struct Step {
        std::int64_t first;
        int count;
        bool silent;
        float base;
    } steps[] = {{0, 20, false, 1.0f}, {20, 5, true, 0},  {25, 3, false, 40.0f},  {28, 7, true, 0},
                 {35, 9, true, 0},     {44, 4, true, 0},  {48, 6, true, 0},       {54, 2, false, 50.0f},
                 {56, 30, true, 0},    {86, 5, true, 0},  {200, 4, true, 0},      {204, 11, false, 70.0f},
                 {500, 21, true, 0},   {521, 3, true, 0}, {524, 6, false, 90.0f}, {530, 17, true, 0}};
    for (const Step& step : steps) {
        if (step.silent) {
            told.appendSilence(step.first, step.count);
            plain.append(step.first, std::vector<float>(static_cast<std::size_t>(step.count), 0.0f));
        } else {
            const auto samples = sound(step.count, step.base);
            told.append(step.first, samples);
            plain.append(step.first, samples);
        }
        ASSERT_EQ(told.begin(), plain.begin()) << "after the step at " << step.first;
        ASSERT_EQ(told.end(), plain.end()) << "after the step at " << step.first;
        std::vector<float> fromTold(2 * capacity, std::numeric_limits<float>::quiet_NaN());
        std::vector<float> fromPlain(2 * capacity, std::numeric_limits<float>::quiet_NaN());
        told.read(plain.end() - 2 * capacity + 4, fromTold);
        plain.read(plain.end() - 2 * capacity + 4, fromPlain);
        for (std::size_t i = 0; i < fromTold.size(); ++i)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(fromTold[i]), std::bit_cast<std::uint32_t>(fromPlain[i]))
                << "after the step at " << step.first << ", sample " << i;
    }
}

} // namespace
} // namespace bt6::engine
