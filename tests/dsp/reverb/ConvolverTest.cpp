/*
 * Compares the output of a partitioned convolver with a convolution summed directly, and pins down
 * when a newly loaded impulse takes over. A convolver goes through init, load and then process,
 * and the impulses loaded here are no longer than the length passed to init. Input passes through
 * runInBlocks, which keeps the convolver's state, so successive calls continue one stream until
 * reset is called.
 */
#include "dsp/reverb/PartitionedConvolver.h"
#include "support/AllocationGuard.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>

namespace bt6::reverb {
namespace {

using test::noise;
using test::Signal;

// The result is cut to the length of the input, so the tail after the last input sample is
// dropped. Sums are kept in double so that the rounding of this reference stays far below the -120
// dB that the tests allow.
Signal convolveDirectly(const Signal& input, const Signal& impulse)
{
    std::vector<double> sums(input.size());
    for (std::size_t k = 0; k < impulse.size(); ++k)
        for (std::size_t i = k; i < input.size(); ++i)
            sums[i] += static_cast<double>(impulse[k]) * input[i - k];
    return {sums.begin(), sums.end()};
}

std::array<Signal, 2> runInBlocks(PartitionedConvolver& convolver, std::span<const float> input, std::size_t block)
{
    // Both outputs are allocated before the guard is set up, which leaves the processing as the
    // part that runs under it.
    std::array out{Signal(input.size()), Signal(input.size())};
    test::AllocationGuard guard;
    for (std::size_t at = 0; at < input.size(); at += block) {
        const auto in = input.subspan(at, std::min(block, input.size() - at));
        convolver.process(in, in, &out[0][at], &out[1][at]);
    }
    return out;
}

TEST(Convolver, MatchesDirectConvolutionAtAnyBlockSizeAndPhase)
{
    const Signal input = noise(24000, 1);
    for (const std::size_t length : {40, 65, 512, 4097, 17000}) {
        const Signal left = noise(length, 2), right = noise(length * 2 / 3, 3);
        const std::array expected{convolveDirectly(input, left), convolveDirectly(input, right)};
        for (const auto& [block, phase] : {std::pair{1, 0}, {100, 640}, {5000, 3712}}) {
            PartitionedConvolver convolver;
            convolver.init(20000, phase);
            ASSERT_TRUE(convolver.load(left, right));
            const auto out = runInBlocks(convolver, input, block);
            EXPECT_LT(test::errorDb(out[0], expected[0]), -120.0) << length << " " << block;
            EXPECT_LT(test::errorDb(out[1], expected[1]), -120.0) << length << " " << block;
        }
    }
}

TEST(Convolver, EndsInExactSilence)
{
    PartitionedConvolver convolver;
    convolver.init(9000, 0);
    ASSERT_TRUE(convolver.load(noise(9000), noise(9000)));
    runInBlocks(convolver, noise(5000), 128);
    // An impulse of 9000 samples rings for 8999 after the last input, so the last 4000 of the
    // 24000 zeros lie well past its end. They must be exactly zero, not just quiet.
    EXPECT_EQ(test::peak(std::span(runInBlocks(convolver, Signal(24000), 128)[0]).last(4000)), 0.0f);
}

TEST(Convolver, WakesFromALongSilenceAsIfItHadWorkedThroughIt)
{
    // The gap outlasts both impulses. Its end is no multiple of 100 or 5000, so at those block
    // sizes the sound returns 37 samples into a block.
    constexpr std::size_t gapStart = 8000, gapEnd = 40037;
    Signal input = noise(60000, 1);
    std::fill(input.begin() + gapStart, input.begin() + gapEnd, 0.0f);
    const Signal first = noise(9000, 2), second = noise(7000, 3);
    const Signal expected = convolveDirectly(input, first);
    const Signal afterSwitch = convolveDirectly(input, second);
    for (const std::size_t block : {1, 100, 5000}) {
        PartitionedConvolver convolver;
        convolver.init(20000, 640);
        ASSERT_TRUE(convolver.load(first, first));
        const auto out = runInBlocks(convolver, input, block);
        EXPECT_LT(test::errorDb(out[0], expected), -120.0) << block;
        EXPECT_EQ(test::peak(std::span(out[1]).subspan(gapEnd - 4000, 4000)), 0.0f) << block;

        // A new impulse that arrives while nothing sounds is the one heard after the silence.
        convolver.reset();
        // The stream stops at 20000, inside the gap and after the first impulse has rung out at
        // 17000.
        runInBlocks(convolver, std::span(input).first(20000), block);
        ASSERT_TRUE(convolver.load(second, second));
        const auto later = runInBlocks(convolver, std::span(input).subspan(20000), block);
        // At the end of the gap the 7000 taps reach back over zeros alone, so the reference for
        // the second impulse holds from there on.
        EXPECT_LT(test::errorDb(std::span(later[1]).subspan(gapEnd - 20000),
                                std::span<const float>(afterSwitch).subspan(gapEnd)),
                  -120.0)
            << block;
    }
}

// A reverb that is off is reset at every start and seek; the impulse chosen meanwhile is the one it plays when on.
TEST(Convolver, PlaysTheImpulseLoadedBetweenTwoResets)
{
    const Signal input = noise(30000, 1), first = noise(3000, 2), longer = noise(17000, 3);
    PartitionedConvolver convolver;
    convolver.init(20000, 640);
    ASSERT_TRUE(convolver.load(first, first));
    runInBlocks(convolver, std::span(input).first(5000), 100);
    convolver.reset();
    ASSERT_TRUE(convolver.load(longer, longer));
    // No block is processed between the load and this reset, so a reset that dropped a waiting
    // impulse would leave the old one of 3000 samples playing.
    convolver.reset();
    const auto out = runInBlocks(convolver, input, 100);
    EXPECT_LT(test::errorDb(out[0], convolveDirectly(input, longer)), -120.0);
}

TEST(Convolver, KeepsThePastInputWhenALongerImpulseTakesOver)
{
    const Signal input = noise(60000, 1), longer = noise(21000, 3);
    PartitionedConvolver convolver;
    convolver.init(30000, 320);
    ASSERT_TRUE(convolver.load(noise(13000, 2), {}));
    runInBlocks(convolver, std::span(input).first(21000), 100);
    ASSERT_TRUE(convolver.load(longer, {}));
    const auto out = runInBlocks(convolver, std::span(input).subspan(21000), 100);

    // The first 12288 samples after the load are not compared. The first one that is compared is
    // sample 33288 of the input, where the impulse of 21000 reaches back to sample 12289. That is
    // long before the load at 21000, so it matches if the older input was kept.
    const std::size_t afterSwitch = 39000 - 3 * 4096;
    EXPECT_LT(test::errorDb(std::span(out[0]).last(afterSwitch),
                            std::span<const float>(convolveDirectly(input, longer)).last(afterSwitch)),
              -120.0);
}

TEST(Convolver, SwitchesWithoutAClickWhileAnotherThreadLoads)
{
    // One tap in the direct part and in each stage. On a steady input, a hard switch would be a step of 0.5 or more.
    const auto taps = [](float value) {
        Signal impulse(6000);
        impulse[0] = impulse[100] = impulse[1000] = impulse[5000] = value;
        return impulse;
    };
    PartitionedConvolver convolver;
    convolver.init(6000, 0);
    ASSERT_TRUE(convolver.load(taps(0.25f), {}));
    const Signal steady(20000, 1.0f);
    // The four taps add up, so a steady input of 1 settles at 1 with taps of 0.25 and at -1 with
    // taps of -0.25.
    float previous = runInBlocks(convolver, steady, 128)[0].back(), largestStep = 0.0f;

    // The count runs from 301 down to 1 and odd counts load -0.25, so the last load leaves the
    // output at -1.
    std::atomic<int> loadsLeft = 301;
    std::jthread loader([&] {
        for (; loadsLeft > 0; --loadsLeft)
            EXPECT_TRUE(convolver.load(taps(loadsLeft % 2 == 0 ? 0.25f : -0.25f), {}));
    });
    // The count reaches zero after the last load has returned. Three runs must end after that,
    // which gives the last switch at least two full runs of 20000 samples to finish.
    for (int runsAfterLast = 0; runsAfterLast < 3; runsAfterLast += loadsLeft == 0) {
        const auto out = runInBlocks(convolver, steady, 100);
        for (const float sample : out[0])
            largestStep = std::max(largestStep, std::abs(sample - std::exchange(previous, sample)));
    }
    EXPECT_LT(largestStep, 0.02f);
    EXPECT_NEAR(previous, -1.0f, 1e-5f);
}

} // namespace
} // namespace bt6::reverb
