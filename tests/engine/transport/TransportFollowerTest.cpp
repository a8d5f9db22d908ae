/*
 * Feeds hand-made transport snapshots to a TransportTracker and a TransportFollower, block by
 * block, and checks how each block is classed and where it lies on the timeline. Both judge a
 * block against the ones before it, so each expectation depends on the calls above it.
 */
#include "engine/transport/TransportFollower.h"

#include <gtest/gtest.h>

namespace bt6::engine {
namespace {

using enum TransportKind;

TransportSnapshot playingAt(std::int64_t position)
{
    return {.playing = true, .positionValid = true, .position = position, .rateCheckAllowed = true};
}

TransportSnapshot loopingAt(std::int64_t position)
{
    return {.playing = true,
            .positionValid = true,
            .position = position,
            .loopActive = true,
            .loopStart = 1000,
            .loopEnd = 2000};
}

TEST(TransportTracker, SplitsABlockAtTheLoopsEnd)
{
    TransportTracker tracker;
    const auto step = tracker.advance(loopingAt(1800), 512);
    // From 1800 the loop's end is 200 frames away; the other 312 start over at 1000, at offset 200
    // in the block.
    EXPECT_EQ(step.segments, (std::array<TransportSegment, 2>{{{1800, 200, 0}, {1000, 312, 200}}}));
    EXPECT_EQ(tracker.advance(loopingAt(1312), 688).kind, Continuous);

    // The block before ended exactly on 2000. The loop's end is exclusive, so the wrap shows only
    // here.
    const auto wrapped = tracker.advance(loopingAt(2000), 100);
    EXPECT_EQ(wrapped.kind, JumpBackward);
    EXPECT_EQ(wrapped.segments[0].position, 1000);
    // With no position given, the tracker counts on from its own: 1000 + 100.
    EXPECT_EQ(tracker.advance({.playing = true}, 100).segments[0].position, 1100);
}

TEST(TransportFollower, TellsRewindsFromLoops)
{
    for (const bool looping : {false, true}) {
        TransportFollower follower;
        EXPECT_TRUE(follower.follow(playingAt(50000), 512, 0).started);
        auto back = playingAt(100);
        back.hostLooping = looping;
        // JumpForward does not mean a higher position: a rewind from 50000 to 100 is classed so
        // too, and JumpBackward is kept for a loop's wrap.
        EXPECT_EQ(follower.follow(back, 512, 0).step.kind, looping ? JumpBackward : JumpForward);
        EXPECT_EQ(follower.follow({}, 512, 0).step.kind, Stopped);
    }
}

// A host that cycles without telling its loop steps back to where the pass before began: a loop's wrap, not a rewind.
TEST(TransportFollower, TakesAStepBackToWherePlaybackLandedForALoopsWrap)
{
    TransportFollower follower;
    const auto stepTo = [&](std::int64_t position, bool given = false) {
        auto transport = playingAt(position);
        transport.rewindIsJump = given;
        return follower.follow(transport, 512, 0).step.kind;
    };
    EXPECT_TRUE(follower.follow(playingAt(50000), 512, 0).started);
    EXPECT_EQ(stepTo(50512), Continuous);
    EXPECT_EQ(stepTo(50000), JumpBackward);
    EXPECT_EQ(stepTo(50512), Continuous);
    EXPECT_EQ(stepTo(50000), JumpBackward);
    EXPECT_EQ(stepTo(40000), JumpForward) << "a rewind elsewhere";
    EXPECT_EQ(stepTo(40512), Continuous);
    EXPECT_EQ(stepTo(40000), JumpBackward) << "back to where the rewind landed";
    EXPECT_EQ(stepTo(40512), Continuous);
    EXPECT_EQ(stepTo(40000, true), JumpForward) << "a position that the program gives";
    EXPECT_EQ(follower.follow({}, 512, 0).step.kind, Stopped);
    EXPECT_TRUE(follower.follow(playingAt(60000), 512, 0).started);
    // The stop made the follower forget 50000, which would otherwise count as a wrap.
    EXPECT_EQ(stepTo(50000), JumpForward) << "where an earlier playback started";
}

TEST(TransportFollower, SuspendsThePlanWhileTheTimelineRunsAtHalfSpeed)
{
    TransportFollower follower;
    const auto follow = [&](std::int64_t position) { return follower.follow(playingAt(position), 512, 1000); };
    EXPECT_TRUE(follow(0).rate.steady);

    const auto first = follow(256);
    // The block before ended at 512, so 256 looks like a step back until more blocks show the
    // slower pace.
    EXPECT_EQ(first.step.kind, JumpBackward);
    EXPECT_EQ(first.rate.anchorStart, 0);
    EXPECT_EQ(first.rate.anchorEnd, 512);
    EXPECT_FALSE(first.rate.steady || first.rate.active);

    for (const int position : {512, 769}) {
        const auto locked = follow(position);
        EXPECT_EQ(locked.step.kind, Continuous);
        EXPECT_TRUE(locked.rate.active);
        // The last step is 257 frames, and 257 / 512 alone would miss the tolerance; 769 / 1536,
        // over all three blocks, is 0.5007.
        EXPECT_NEAR(follower.currentRatio, 0.5, 0.001);
    }

    // Back at normal speed the plan waits for the latency to pass, and the capture for a jump.
    for (int block = 1; block <= 4; ++block) {
        const auto rate = follow(769 + 512 * block).rate;
        EXPECT_EQ(rate.active, block <= 3) << block;
        EXPECT_FALSE(rate.steady);
    }
    // Far from the 3329 that would follow on, so this is the jump that makes the rate steady
    // again.
    EXPECT_TRUE(follow(90000).rate.steady);
    EXPECT_EQ(follower.rateLockEvents, 1u);
}

} // namespace
} // namespace bt6::engine
