#include "processor/kit/JumpDetector.h"
#include "processor/transport/HostTransport.h"
#include "processor/transport/TransportDelayLine.h"

#include <gtest/gtest.h>

namespace bt6::test {

namespace {

constexpr double rate = 48000.0;
constexpr std::int64_t captureLatency = 4512;

engine::TransportSnapshot playingAt(std::int64_t position)
{
    return {.playing = true, .positionValid = true, .position = position};
}

} // namespace

TEST(TransportClock, ARunStartsWhereTheTransportStoodIfThatWasJustNowAndNearby)
{
    const auto anchorOf = [](std::int64_t firstPosition, std::int64_t microsLater) {
        TransportClock clock;
        clock.update({false, 100000, 512, 5'000'000}, captureLatency, rate);
        return clock.update({true, firstPosition, 512, 5'000'000 + microsLater}, captureLatency, rate).startAnchor;
    };
    EXPECT_EQ(anchorOf(101024, 10'000), 100000);
    EXPECT_EQ(anchorOf(101024, 1'500'000), 101024);
    EXPECT_EQ(anchorOf(130000, 10'000), 130000);
}

TEST(TransportClock, TheHeardPositionWaitsAtTheStartAndJumpsWithTheAudio)
{
    TransportClock clock;
    const auto heardAt = [&](std::int64_t position, bool playing = true) {
        return clock.update({playing, position, 4000, 1}, captureLatency, rate).heardPosition(captureLatency);
    };
    EXPECT_EQ(heardAt(50000), 50000);
    EXPECT_EQ(heardAt(54000), 50000);
    EXPECT_EQ(heardAt(58000), 58000 - captureLatency);
    EXPECT_EQ(heardAt(20000), 62000 - captureLatency);
    EXPECT_EQ(heardAt(24000), 66000 - captureLatency);
    EXPECT_EQ(heardAt(28000), 28000 - captureLatency);
    EXPECT_EQ(heardAt(20000, false), 20000 - captureLatency);

    const auto start = clock.playStarts.pop();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->count, 7);
    EXPECT_TRUE(start->stoppedEarly);
}

TEST(TransportSnapshot, TheLoopIsMeasuredFromThePlayHeadAndNeedsATempo)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setIsLooping(true);
    info.setLoopPoints(juce::AudioPlayHead::LoopPoints{8.0, 12.0});
    EXPECT_FALSE(takeTransportSnapshot(info, rate).loopActive);

    info.setBpm(120.0);
    EXPECT_EQ(takeTransportSnapshot(info, rate).loopStart, 8 * 24000);

    info.setTimeInSamples(300000);
    info.setPpqPosition(9.0);
    const auto transport = takeTransportSnapshot(info, rate);
    EXPECT_EQ(transport.loopStart, 300000 - 24000);
    EXPECT_EQ(transport.loopEnd, 300000 + 3 * 24000);
}

TEST(TransportDelayLine, SplitsABlockWhereTheDelayedTransportBreaks)
{
    constexpr int frames = 512, delay = 1000;
    const auto line = std::make_unique<diag::TransportDelayLine>();
    const auto lookUp = [&](engine::TransportSnapshot now) { return line->recordAndLookup({0, now}, frames, delay); };
    const auto looping = [](std::int64_t position) {
        auto transport = playingAt(position);
        transport.loopActive = true;
        transport.loopEnd = 4 * frames;
        return transport;
    };

    EXPECT_FALSE(lookUp(looping(0)).front().transport.playing);
    const auto start = lookUp(looping(frames));
    ASSERT_EQ(start.size(), 2u);
    EXPECT_EQ(start.back().offset, delay - frames);
    EXPECT_EQ(start.back().transport, looping(0));

    EXPECT_EQ(lookUp(looping(2 * frames)).front().transport.position, 2 * frames - delay);
    for (const int block : {3, 0, 1})
        EXPECT_EQ(lookUp(looping(block * frames)).size(), 1u) << "a wrap is no break";

    lookUp({});
    const auto stop = lookUp({});
    ASSERT_EQ(stop.size(), 2u);
    EXPECT_TRUE(stop.front().transport.playing);
    EXPECT_FALSE(stop.back().transport.playing);
}

TEST(JumpDetector, AJumpStaysPendingUntilSoundComes)
{
    JumpDetector jumps;
    EXPECT_FALSE(jumps.follow(playingAt(5000), 100, false).pending);
    EXPECT_FALSE(jumps.follow(playingAt(5100), 100, true).pending);
    EXPECT_TRUE(jumps.follow(playingAt(0), 100, true).backward);

    const auto stillSilent = jumps.follow(playingAt(100), 100, true);
    EXPECT_TRUE(stillSilent.pendingBackward && !stillSilent.jumped);
    EXPECT_FALSE(jumps.follow(playingAt(200), 100, false).pending);
}

} // namespace bt6::test
