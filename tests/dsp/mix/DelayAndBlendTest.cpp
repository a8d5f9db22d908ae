#include "dsp/mix/BlendMixer.h"
#include "dsp/mix/DualDelay.h"
#include "dsp/strip/StageDelays.h"
#include "support/AllocationGuard.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace bt6::dsp {
namespace {

using test::Signal;

TEST(DualDelay, DelaysInPlaceWithBlocksLongerThanItsRing)
{
    const auto input = test::noise(600);
    for (const auto& [asked, given] : {std::pair{-3, 0}, {17, 17}, {1000, 63}}) {
        for (const std::size_t block : {1, 50, 300}) {
            DualDelay delay;
            delay.setCapacity(63, asked);
            Signal left = input, right = input;
            for (std::size_t start = 0; start < input.size(); start += block) {
                const test::AllocationGuard guard;
                const auto l = std::span(left).subspan(start, block), r = std::span(right).subspan(start, block);
                delay.process(l, r, l, r);
            }
            EXPECT_EQ(left, test::delayed(input, given)) << asked << ", " << block;
            EXPECT_EQ(right, left);
        }
    }
}

// Told that its input is +0, a line gives what it would have given for a block of +0, at every delay and block
// size, through sound that is still on its way and after it; once a ring's worth of +0 has been told, it says that its
// output is +0 as well.
TEST(DualDelay, GivesForSilenceWhatItGivesForABlockOfZeros)
{
    const auto sound = test::noise(70);
    const auto isPositiveZero = [](std::span<const float> samples) {
        return std::ranges::all_of(samples, [](float x) { return std::bit_cast<std::uint32_t>(x) == 0; });
    };
    for (const int delay : {0, 1, 40, 63}) {
        for (const std::size_t block : {1, 16, 50, 128}) {
            DualDelay told, plain;
            told.setCapacity(63, delay);
            plain.setCapacity(63, delay);
            Signal input(sound.size() + 700, 0.0f), expected(block), given(block), other(block);
            std::copy(sound.begin(), sound.end(), input.begin() + 100);
            std::size_t toldZeros = 64; // a new line holds nothing else
            for (std::size_t start = 0; start + block <= input.size(); start += block) {
                const auto in = std::span<const float>(input).subspan(start, block);
                plain.process(in, in, expected, expected);
                const test::AllocationGuard guard;
                if (!isPositiveZero(in)) {
                    told.process(in, in, given, other);
                    toldZeros = 0;
                    continue;
                }
                const bool saidSilent = told.processSilence(given, other);
                ASSERT_EQ(given, expected) << delay << ", " << block << ", " << start;
                ASSERT_EQ(other, expected) << delay << ", " << block << ", " << start;
                EXPECT_TRUE(!saidSilent || isPositiveZero(given)) << delay << ", " << block << ", " << start;
                EXPECT_EQ(saidSilent, toldZeros >= 64) << delay << ", " << block << ", " << start;
                toldZeros += block;
            }
        }
    }
}

// Told how much of its outputs still holds the +0 it wrote there, the line leaves that alone and writes only what
// is missing: over sound, its tail and blocks of other sizes, and after something else wrote over the outputs.
TEST(DualDelay, CountsOnTheZerosItLeftInItsOutputs)
{
    const auto sound = test::noise(70);
    for (const int delay : {0, 40, 63}) {
        DualDelay counted, plain;
        counted.setCapacity(63, delay);
        plain.setCapacity(63, delay);
        Signal input(sound.size() + 700, 0.0f), expected(128), left(128), right(128);
        std::copy(sound.begin(), sound.end(), input.begin() + 100);
        std::int64_t zeroFrames = 0;
        std::size_t start = 0;
        for (int step = 0; start < input.size(); ++step) {
            constexpr std::array<std::size_t, 3> sizes{16, 50, 128};
            const std::size_t block =
                std::min(sizes[static_cast<std::size_t>(step) % sizes.size()], input.size() - start);
            const auto in = std::span<const float>(input).subspan(start, block);
            const auto out = std::span(expected).first(block);
            plain.process(in, in, out, out);
            if (step % 7 == 6) { // another stage used the outputs for its own work
                std::ranges::fill(left, 0.5f);
                std::ranges::fill(right, -0.5f);
                zeroFrames = 0;
            }
            const auto l = std::span(left).first(block), r = std::span(right).first(block);
            const test::AllocationGuard guard;
            if (std::ranges::any_of(in, [](float x) { return x != 0.0f; })) {
                counted.process(in, in, l, r);
                zeroFrames = 0;
            } else {
                counted.processSilence(l, r, zeroFrames);
            }
            ASSERT_TRUE(std::ranges::equal(l, out)) << delay << ", " << start;
            ASSERT_TRUE(std::ranges::equal(r, out)) << delay << ", " << start;
            start += block;
        }
        EXPECT_GE(zeroFrames, 16) << delay;
    }
}

// Clearing forgets every sample in the line, however many +0 were told since the sound.
TEST(DualDelay, ClearForgetsTheSoundWhateverFollowedIt)
{
    const auto sound = test::noise(40);
    for (const std::size_t zerosTold : {0, 10, 63, 64, 200}) {
        DualDelay delay;
        delay.setCapacity(63, 50);
        Signal left = sound, right = sound;
        delay.process(left, right, left, right);
        Signal zeros(zerosTold), other(zerosTold);
        delay.processSilence(zeros, other);
        delay.clear();

        Signal out(64, 1.0f), outRight(64, 1.0f);
        const Signal silence(64);
        delay.process(silence, silence, out, outRight);
        EXPECT_EQ(out, silence) << zerosTold;
        EXPECT_EQ(outRight, silence) << zerosTold;
    }
}

// Processes, pushes, skips silence, changes the delay and clears in a random order, against a plain record of every
// sample written since the last clear: each output is the sample written as many samples before it as the delay in
// force says, and +0 where that reaches before the clear, however much the ring held then and whether it has wrapped.
TEST(DualDelay, ReadsAfterAClearSeeOnlyWhatWasWrittenSinceAndSilenceBefore)
{
    const auto bitsOf = [](float x) { return std::bit_cast<std::uint32_t>(x); };
    for (const std::int64_t largest : {63, 100}) {
        DualDelay line;
        line.setCapacity(largest, largest / 2);
        std::int64_t delay = largest / 2;
        std::vector<float> since;
        Signal left(160), right(160);
        std::int64_t zeroFrames = 0;
        std::mt19937 random(static_cast<unsigned>(largest));
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        int checked = 0;
        for (int step = 0; step < 20000; ++step) {
            const auto choice = random() % 100;
            const auto frames = static_cast<std::size_t>(1 + random() % (choice < 30 ? 4 : 150));
            if (choice < 3) {
                line.clear();
                since.clear();
                continue;
            }
            if (choice < 6) {
                delay = static_cast<std::int64_t>(random() % static_cast<std::uint32_t>(largest + 1));
                line.setDelay(delay);
                continue;
            }
            Signal in(frames, 0.0f);
            const auto kind = random() % 4; // sound, +0, -0, or +0 told as silence
            for (float& x : in)
                x = kind == 0 ? sample(random) : kind == 2 ? -0.0f : 0.0f;
            const std::size_t before = since.size();
            since.insert(since.end(), in.begin(), in.end());
            const auto l = std::span(left).first(frames), r = std::span(right).first(frames);
            if (choice < 12) {
                line.push(in, in);
                continue;
            }
            bool saidSilent = false;
            if (kind == 3 && choice % 2 == 0) {
                saidSilent = line.processSilence(l, r, zeroFrames);
            } else if (kind == 3) {
                saidSilent = line.processSilence(l, r);
                zeroFrames = 0;
            } else {
                line.process(in, in, l, r);
                zeroFrames = 0;
            }
            for (std::size_t i = 0; i < frames; ++i) {
                const auto index = static_cast<std::int64_t>(before + i) - delay;
                const float expected = index < 0 ? 0.0f : since[static_cast<std::size_t>(index)];
                ASSERT_EQ(bitsOf(l[i]), bitsOf(expected)) << largest << ", step " << step << ", frame " << i;
                ASSERT_EQ(bitsOf(r[i]), bitsOf(expected)) << largest << ", step " << step << ", frame " << i;
                ASSERT_TRUE(!saidSilent || bitsOf(l[i]) == 0) << largest << ", step " << step;
            }
            ++checked;
        }
        EXPECT_GT(checked, 10000) << largest;
    }
}

TEST(BlendMixer, EndsIgnoreTheOtherSignalEntirely)
{
    const auto mixed = [](float blend, float original, float replacement) {
        std::array left{replacement}, right{replacement};
        engine::BlendMixer{blend}.mix(std::array{0.0f}, std::array{original}, left, right);
        return right[0];
    };
    EXPECT_EQ(mixed(0.0f, 0.3f, std::nanf("")), 0.3f);
    EXPECT_EQ(mixed(1.0f, std::nanf(""), 0.7f), 0.7f);
    EXPECT_EQ(mixed(0.25f, 4.0f, 8.0f), 5.0f);
}

TEST(StageDelays, LinesUpToTheLongestPathInUseAndNeverAhead)
{
    struct Path {
        std::size_t index;
        std::int64_t delay;
        bool enabled;
    };
    const std::vector<std::pair<std::vector<Path>, std::int64_t>> cases{
        {{}, 0},
        {{{0, -5, true}}, 0},
        {{{3, 512, true}, {11, 300, true}, {7, 9000, false}}, 512},
        {{{11, 700, true}, {0, 20, true}}, 700},
    };
    for (const auto& [paths, expected] : cases) {
        engine::StageDelays stages;
        for (const Path& path : paths) {
            stages.delays[path.index] = path.delay;
            stages.enabled[path.index] = path.enabled;
        }
        EXPECT_EQ(stages.maxEnabled(), expected) << paths.size() << " paths";
    }
}

} // namespace
} // namespace bt6::dsp
