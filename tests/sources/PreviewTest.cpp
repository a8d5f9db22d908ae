/*
 * Plays short clips through a preview player and compares the rendered blocks with the exact
 * values expected. The fixture's `block` renders the next few frames at the time of a manual
 * clock, so a request is heard only when a test asks for a block. Sources are plain buffers, named
 * audio in memory, set files and preview clips inside sets. Constant levels make it possible to
 * tell from the sum which voices sound.
 */
#include "drums/Sets.h"
#include "format/audio/PayloadCodec.h"
#include "sources/preview/AuditionWindow.h"
#include "sources/preview/PreviewPlayer.h"
#include "support/AllocationGuard.h"
#include "support/ManualClock.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <thread>

namespace bt6::test {
namespace {

using namespace lib;

struct Preview : testing::Test {
    // Renders one block before each test, so the player has already run once at the clock's
    // starting time.
    Preview() { block(); }

    /// The left channel of the next block.
    Signal block(std::size_t frames = 4)
    {
        // Both buffers are allocated before the guard, which then covers nothing but the
        // rendering.
        Signal left(frames), right(frames);
        const AllocationGuard guard;
        player.render(left, right, 44100.0, sources::steadyNowNs(clock));
        return left;
    }

    bool playLevel(float level) { return player.playBuffer(Signal(100, level), 1, 44100); }

    ManualClock clock;
    PreviewPlayer player{clock};
    const std::string path = scratchPath("set.qub");
};

TEST_F(Preview, MixesEightVoicesAndCutsTheOldest)
{
    // Levels 1 to 256 are powers of two, so the sum names the voices. The ninth pushes out the
    // first, leaving 510, which the gain halves to 255.
    for (int i = 0; i < 9; ++i)
        playLevel(static_cast<float>(1 << i));
    player.setGain(0.5f);
    EXPECT_EQ(block(), Signal(4, 255.0f));
    EXPECT_EQ(player.playhead().position, 4u);
    EXPECT_TRUE(player.isSounding());

    player.stop();
    EXPECT_EQ(block(), Signal(4, 0.0f));
    EXPECT_FALSE(player.isSounding());
}

TEST_F(Preview, DropsWhatWasAskedForWhileTheAudioStoodStill)
{
    playLevel(1.0f);
    block();
    clock.advanceMs(501);
    playLevel(2.0f);
    // After a gap of 501 ms the running voice and the waiting request are both dropped, and only
    // what is asked for after this block sounds.
    EXPECT_EQ(block(), Signal(4, 0.0f));
    playLevel(4.0f);
    EXPECT_EQ(block(), Signal(4, 4.0f));
}

TEST_F(Preview, ReplaysTheLatestAudioOfANameWhileItIsCached)
{
    EXPECT_FALSE(player.replayMemory("a"));
    for (const float level : {1.0f, 2.0f})
        player.playMemory("a", Signal(4, level), 1, 44100);
    // Silences the two voices already started, so the block holds only the replay.
    player.stop();
    EXPECT_TRUE(player.replayMemory("a"));
    EXPECT_EQ(block(), Signal(4, 2.0f));

    // Sixteen newer names fill the cache and push out "a", while "0", the oldest of them, is still
    // there.
    for (int i = 0; i < 16; ++i)
        player.playMemory(std::to_string(i), Signal(4), 1, 44100);
    EXPECT_FALSE(player.replayMemory("a"));
    EXPECT_TRUE(player.replayMemory("0"));
}

TEST_F(Preview, PlaysTheChosenSampleOfTheFileAsItIsNow)
{
    fmt::SetDraft set = drums::makeSetOf({noise(20000, 1), noise(20000, 2), noise(20000, 3)});
    set.model.samples[0].muted = true;
    set.model.samples[2].articulation_id = 2;
    set.model.samples[2].playback_start = 19990;
    drums::writeSet(path, set);

    // -1 names no articulation and gives the first sample that is not muted, the second here. An
    // articulation that does not exist falls back to the first sample even though it is muted.
    ASSERT_TRUE(player.previewQub(path, -1));
    EXPECT_EQ(block(20000), noise(20000, 2));
    ASSERT_TRUE(player.previewQub(path, 2));
    EXPECT_EQ(block(10).back(), noise(20000, 3).back());
    ASSERT_TRUE(player.previewQub(path, 3)) << "no such articulation: the first sample";
    EXPECT_EQ(block(20000), noise(20000, 1));
    EXPECT_EQ(player.clipOfSample(path, 0).error().message, "preview uid must be >= 1");
    EXPECT_EQ(player.clipOfSample(path, 4).error().message, "qub has no such sample");

    // Rewriting the same path must show at once, not an earlier clip of that file.
    drums::writeSet(path, drums::makeSetOf({sine(4410, 1000.0, 44100.0)}));
    player.previewQub(path, -1);
    EXPECT_EQ(player.playhead().clip->frames(), 4410u);
    player.setPlaybackRate(96000);
    player.previewQub(path, -1);
    EXPECT_NEAR(amplitudeAt(block(9600), 1000.0, 96000.0), 1.0, 0.01);
}

TEST_F(Preview, EditingGetsAllOfASampleOrAnError)
{
    fmt::SetDraft set = drums::makeSetOf({noise(20000)});
    drums::writeSet(path, set);
    // The budget is in bytes of float audio: 79996 / 4 = 19999 frames, one too few. A preview is
    // cut to fit, but editing gets an error instead of a shortened sample.
    EXPECT_EQ(decodeQubSample(path, {}, 79996, DecodeMode::Preview)->samples, noise(19999));
    EXPECT_EQ(decodeQubSample(path, {}, 79996, DecodeMode::Complete).error().message,
              "complete source audio exceeds the editing budget");
    set.model.samples[0].playback_end = 10;
    drums::writeSet(path, set);
    // Editing ignores the playback end of 10 and gets all 20000 frames.
    EXPECT_EQ(decodeQubSample(path, {}, 80000, DecodeMode::Complete)->samples, noise(20000));
}

TEST_F(Preview, ASetWithoutSamplesPlaysItsPreviewClips)
{
    fmt::SetDraft set;
    for (const std::uint32_t uid : {5u, 2u, 3u}) {
        const WavData audio = WavData::fromFloat(Signal(uid == 3 ? 16001 : 4, static_cast<float>(uid)), 1, 8000);
        const fmt::Bytes bytes = *fmt::encodePayload(audio.bytes, {.bits = 32, .channels = 1, .sample_rate = 8000});
        set.model.extra_chunks.push_back({fmt::ChunkType::PRVW, 0, bytes.size(), uid, bytes});
    }
    drums::writeSet(path, set);
    player.setPlaybackRate(8000);
    // The articulation selects a clip by uid, and each clip's level is its uid. With -1 or an
    // unknown number the lowest uid plays, although 5 comes first in the file.
    for (const auto& [articulation, level] : {std::pair(5, 5.0f), {-1, 2.0f}, {9, 2.0f}}) {
        ASSERT_TRUE(player.previewQub(path, articulation));
        EXPECT_EQ(block(), Signal(4, level));
    }
    // One frame over the 16000 that 2 s allow at 8000 Hz.
    EXPECT_EQ(decodeQubPreviewClip(path, {3}, previewBudgetBytes).error().message,
              "PRVW uid 3 is 16001 frames at 8000 Hz; the law allows 2 s");
}

TEST_F(Preview, SoundsInTheLinkedInstanceOnly)
{
    PreviewPlayer linked(clock);
    linked.setGain(0.25f);
    linked.setDelegate(&player);
    player.setDelegate(&linked); // refused, or the two would call each other for ever
    EXPECT_TRUE(linked.playBuffer(Signal(800, 1.0f), 2, 44100));
    // The linked player's own gain applies, although the other one renders the sound.
    EXPECT_EQ(block(), Signal(4, 0.25f));
    EXPECT_TRUE(linked.isHeard()) << "through the player that sounds it";
    EXPECT_FALSE(linked.isSounding());
    linked.setDelegate(nullptr);
    EXPECT_FALSE(linked.isHeard());
    EXPECT_FALSE(linked.playhead().clip);
}

TEST_F(Preview, ClipsOutliveTheBlocksThatPlayThem)
{
    std::atomic<bool> done{false};
    // Declared after `done`, so the thread is joined before the flag it writes goes away, even
    // when an assertion leaves the test early.
    std::jthread requests([&] {
        for (int i = 0; i < 3000; ++i)
            playLevel(1.0f);
        done = true;
    });
    while (!done)
        for (const float value : block(16))
            ASSERT_TRUE(value == std::floor(value) && value >= 0.0f && value <= 8.0f);
}

TEST(PreviewClip, AnOverlongClipIsCutWithAFade)
{
    // Two channels of 3145729 frames, one more than is kept. The last 882 frames, 20 ms, fade in
    // equal steps from 882/883 to 1/883, and both channels of a frame share one step.
    PreviewClip clip{Signal(6291458, 1.0f), 2, 44100};
    capClipLength(clip);
    ASSERT_EQ(clip.samples.size(), 6291456u);
    EXPECT_EQ(clip.samples[6291456 - 2 * 882 - 1], 1.0f);
    EXPECT_FLOAT_EQ(clip.samples[6291456 - 2 * 882], 882.0f / 883.0f);
    EXPECT_FLOAT_EQ(clip.samples.back(), 1.0f / 883.0f);
}

} // namespace
} // namespace bt6::test
