/*
 * Tests the channel strip as a whole, in its full, post and pre-chain paths, together with the
 * meter history that the pre-chain fills. Audio is processed in place, so the tests compare
 * against regenerated noise, taps or known gains. Meter data is gathered between beginBlock and
 * commit, in columns whose width depends on the sample rate and the length, not on the blocks.
 */
#include "dsp/strip/ChannelStrip.h"

#include "dsp/strip/MeterHistory.h"
#include "support/AllocationGuard.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace bt6::dsp {
namespace {

using test::Signal;

// The settings are given before the sample rate, so the strip starts out with them. A later
// configure, as in the pan test, moves to its new values over a ramp.
ChannelStrip stripWith(ChannelStripSettings settings)
{
    ChannelStrip strip;
    strip.configure(settings);
    strip.setSampleRate(48000.0);
    return strip;
}

ChannelStripSettings everythingOn()
{
    ChannelStripSettings settings{.gate = {.on = true}, .postEq = {.on = true}, .shaper = {true, 40, -30}};
    settings.postEq.bands[1].gainDb = 6.0f;
    // The copies are made after the band gain is set, so both equalisers boost by 6 dB.
    settings.preEq = settings.postEq;
    settings.preShaper = settings.shaper;
    return settings;
}

TEST(ChannelStrip, IsBitExactWhenNeutral)
{
    // The equalisers and the shaper are on but keep their default values, which must leave the
    // samples untouched to the last bit.
    const ChannelStripSettings flatButOn{.postEq = {.on = true}, .shaper = {.on = true}, .preEq = {.on = true}};
    for (const auto& settings : {ChannelStripSettings{}, flatButOn}) {
        Signal left = test::noise(4000, 1), right = test::noise(4000, 2);
        stripWith(settings).processFull(left, right);
        EXPECT_EQ(left, test::noise(4000, 1));
        EXPECT_EQ(right, test::noise(4000, 2));
    }
}

TEST(ChannelStrip, ReachesPanAndLevelInFiveMilliseconds)
{
    const struct {
        float pan, levelDb, left, right;
    } cases[] = {{0, -6, 0.501187f, 0.501187f}, {-50, 0, 1.414214f, 0}, {80, 20, 0, 5.630086f}, {10, -60, 0, 0}};
    for (const auto& expected : cases) {
        auto strip = stripWith({});
        ChannelStripSettings settings{.pan = expected.pan, .levelDb = expected.levelDb};
        strip.configure(settings);
        Signal left(300, 1.0f), right = left;
        strip.processPost(left, right);
        // Five milliseconds are 240 samples, so sample 119 is halfway from gain 1 to the target
        // and sample 239 has arrived.
        EXPECT_NEAR(left[119], (1.0f + expected.left) / 2, 1e-4f);
        EXPECT_NEAR(left[239], expected.left, 1e-5f);
        EXPECT_NEAR(right[239], expected.right, 1e-5f);
        EXPECT_EQ(left.back(), left[239]);
        // The peak stays 1 even where the right channel leaves at 5.63, so it is taken ahead of
        // pan and level.
        EXPECT_EQ(strip.peak(), 1.0f);
    }
}

TEST(ChannelStrip, TapsAndMetersTheStepsOfThePreChain)
{
    const auto history = std::make_unique<MeterHistory>();
    history->prepare(48000.0, 4800);
    ChannelStripSettings settings{.preEq = {.on = true}, .preShaper = {true, 100, 0}};
    settings.preEq.bands[1].gainDb = -6.0f;
    auto strip = stripWith(settings);
    strip.setAnalysis(history.get());

    Signal left = test::sine(4800, 800.0, 48000.0, 0.5f), right = left, gains(4800), tapLeft(4800), tapRight(4800);
    {
        test::AllocationGuard guard;
        history->first.beginBlock(4800);
        strip.processPreChain(left, right, {}, gains, TapPoint::AfterEq, tapLeft, tapRight);
        history->first.commit();
    }
    // The last 480 samples are eight whole periods of the tone, late enough for the equaliser to
    // have settled. Its -6 dB turn 0.5 into about 0.25.
    EXPECT_NEAR(test::peak(std::span(tapRight).last(480)), 0.25f, 0.002f);
    EXPECT_FLOAT_EQ(left[100], tapLeft[100] * gains[100]);
    EXPECT_EQ(history->scopeA.sample(100), tapLeft[100]);

    ASSERT_EQ(history->first.writeCount(), 100u);
    const auto column = history->first.entry(20);
    EXPECT_NEAR(column[MeterHistory::PreGated], 0.5f, 0.002f);
    EXPECT_NEAR(column[MeterHistory::PreEqualised], 0.25f, 0.002f);
    // A column spans 48 samples here, so column 20 covers samples 960 to 1007. Boost is stored as
    // the gain above 1.
    EXPECT_EQ(column[MeterHistory::PreBoost], test::peak(std::span(gains).subspan(960, 48)) - 1.0f);
    EXPECT_EQ(column[MeterHistory::PreCut], 0.0f);
}

TEST(ChannelStrip, RecoversFromInputThatIsNotFiniteAndComesToRest)
{
    auto strip = stripWith(everythingOn());
    Signal left = test::noise(512), right = left;
    left[100] = NAN;
    right[200] = INFINITY;
    strip.processFull(left, right);

    left = right = test::noise(512);
    strip.processFull(left, right);
    EXPECT_TRUE(test::allFinite(left) && test::allFinite(right));
    // Finite output alone could also come from a muted strip, so sound is required too.
    EXPECT_GT(test::rms(left), 0.01);

    const auto stateAfterSilence = [&](std::size_t samples) {
        left = right = Signal(samples);
        strip.processFull(left, right);
        return strip.runningState();
    };
    // Shortly after the noise the state still changes from block to block. After 30 seconds of
    // silence it must have stopped moving entirely, which rules out an endless decay.
    EXPECT_FALSE(stateAfterSilence(512) == stateAfterSilence(512));
    stateAfterSilence(48000 * 30);
    EXPECT_TRUE(stateAfterSilence(512) == stateAfterSilence(512));
}

TEST(MeterHistory, ColumnsDoNotDependOnTheBlockSize)
{
    const Signal left = test::noise(4410, 1), right = test::noise(4410, 2);
    for (const std::size_t block : {7, 44, 100, 4410}) {
        const auto history = std::make_unique<MeterHistory>();
        history->prepare(44100.0, 4410);
        for (std::size_t at = 0; at < left.size(); at += block) {
            const std::size_t count = std::min(block, left.size() - at);
            feedIdleAnalysis(*history, std::span(left).subspan(at, count), std::span(right).subspan(at, count));
        }
        // 4410 samples hold 100 full columns of 44, and the last 10 samples make no column yet.
        ASSERT_EQ(history->second.writeCount(), 100u);
        for (std::size_t column = 0; column < 100; ++column) {
            const float peak = std::max(test::peak(std::span(left).subspan(44 * column, 44)),
                                        test::peak(std::span(right).subspan(44 * column, 44)));
            // Idle analysis reports the input peak at each step of the chain, an open gate of 1,
            // and neither boost nor cut.
            ASSERT_EQ(history->first.entry(column), (std::array{peak, peak, peak, 1.0f, peak, 0.0f, 0.0f})) << block;
        }
    }
    EXPECT_EQ(meterColumnWidth(44100.0, 45011), 44);
    // 45012 is 44 * 1023, so the width doubles once 1023 columns would be full.
    EXPECT_EQ(meterColumnWidth(44100.0, 45012), 88);
}

} // namespace
} // namespace bt6::dsp
