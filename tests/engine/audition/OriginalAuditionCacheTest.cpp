/*
 * Plays numbered frames into an OriginalAuditionCache and checks which ranges and samples come
 * back. A frame's value tells where in its block it came from, so one filed at the wrong place
 * fails the comparison. The fixture feeds the main input and source 1 from one buffer and reads
 * straight afterwards, so the tests count on blocks already handed over being visible. Its
 * transport is shared: play changes the position alone, and a flag set by a test holds for that
 * test's later plays.
 */
#include "engine/audition/OriginalAuditionCache.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numeric>

namespace bt6::engine {
namespace {

using Result = OriginalAuditionCache::ReadResult;
using Frames = std::vector<float>;

/// Interleaved frames that count up on the left and down on the right.
Frames counting(int first, int count)
{
    Frames frames;
    for (int value = first; value < first + count; ++value)
        frames.insert(frames.end(), {static_cast<float>(value), static_cast<float>(-value)});
    return frames;
}

struct AuditionCacheTest : testing::Test {
    AuditionCacheTest() { EXPECT_TRUE(cache.isReady()); }

    /// Plays one block whose frames count from `firstValue`, into the main input and the snare's stem.
    /// `silent` tells the cache that the block is +0, whatever it holds.
    void play(std::int64_t position, int frames, int firstValue, bool record = true, bool silent = false)
    {
        Frames left(frames), right(frames);
        std::iota(left.begin(), left.end(), static_cast<float>(firstValue));
        // Negating 0 gives -0 where counting gives +0; the two compare equal as floats, so that
        // frame still matches.
        std::ranges::transform(left, right.begin(), std::negate{});
        OriginalAuditionCache::ChannelPointers lefts, rights;
        lefts.fill(left.data());
        rights.fill(right.data());
        transport.position = position;

        // The buffers are filled above, so the guard's scope holds just the two processBlock
        // calls.
        test::AllocationGuard guard;
        cache.processBlock(OriginalAuditionCache::Feed::MainInput, lefts, rights, 1 << mainInputSource, transport,
                           frames, record, silent ? 1u << mainInputSource : 0u);
        cache.processBlock(OriginalAuditionCache::Feed::Stems, lefts, rights, 1 << 1, transport, frames, record,
                           silent ? 1u << 1 : 0u);
    }

    Frames read(std::int64_t start, std::int64_t frames, int source = mainInputSource)
    {
        // Starts non-empty, so a failed read that left the old contents in place would be caught
        // below.
        Frames out{1.0f};
        const Result result = cache.readRange(source, start, frames, out, &neverCancelled);
        EXPECT_EQ(result, out.empty() ? Result::Unavailable : Result::Read);
        return out;
    }

    std::vector<core::Range> takes()
    {
        std::vector<TaggedRange> listed;
        cache.listRanges(mainInputSource, 0, 1 << 30, listed, &neverCancelled);
        return {listed.begin(), listed.end()};
    }

    OriginalAuditionCache cache;
    TransportSnapshot transport{.playing = true, .positionValid = true};
    const std::atomic<bool> neverCancelled = false;
};

using Takes = std::vector<core::Range>;

TEST_F(AuditionCacheTest, ReadsBackWhatWasPlayedFromTheTimelinesOrigin)
{
    // Blocks start at -1300, -300, 700 and so on; the one at -300 straddles the origin, and its
    // frames from the 300th on are kept.
    for (int position = -1300; position < 9700; position += 1000)
        play(position, 1000, position);
    EXPECT_EQ(takes(), (Takes{{0, 9700}}));
    EXPECT_EQ(read(0, 20000), counting(0, 9700));
    EXPECT_EQ(read(4000, 200, 1), counting(4000, 200));
    // A start at the take's end, sources never fed, a negative start and an overlong request give
    // nothing, whereas the 20000 frames asked for above were cut to 9700.
    for (const Frames& nothing : {read(9700, 10), read(0, 10, 2), read(0, 10, 7), read(-1, 10), read(0, 6144001)})
        EXPECT_TRUE(nothing.empty());
}

TEST_F(AuditionCacheTest, ALaterTakeReplacesOrErasesExactlyWhatItCovers)
{
    play(0, 10000, 0);
    play(2000, 1000, 50000);
    // Not recording still erases: 6000 to 6500 becomes a gap. The stopped transport below leaves
    // 8000 to 8500 as it was.
    play(6000, 500, 0, false);
    transport.playing = false;
    play(8000, 500, 70000);

    EXPECT_EQ(takes(), (Takes{{0, 2000}, {2000, 3000}, {3000, 6000}, {6500, 10000}}));
    // Stops at the seam at 3000 though the older take goes on there: 500 frames, from 50000 +
    // (2500 - 2000).
    EXPECT_EQ(read(2500, 1000), counting(50500, 500));
    EXPECT_EQ(read(6500, 3500), counting(6500, 3500));
}

TEST_F(AuditionCacheTest, ABlockAcrossTheLoopEndGoesOnAtItsStart)
{
    transport.loopActive = transport.hostLooping = true;
    transport.loopStart = 1000;
    transport.loopEnd = 5000;
    play(4700, 512, 0);
    // 5000 - 4700 = 300 frames fit before the loop's end; the other 212 land at 1000.
    EXPECT_EQ(read(4700, 512), counting(0, 300));
    EXPECT_EQ(read(1000, 512), counting(300, 212));
}

TEST_F(AuditionCacheTest, PassesOverAHostThatRunsAtAnotherSpeed)
{
    cache.enableRateCheck();
    transport.rateCheckAllowed = true;
    // Positions advance 640 for 512 frames, 1.25 times real time, so the first block alone is
    // kept.
    for (int block = 0; block < 20; ++block)
        play(block * 640, 512, 0);
    EXPECT_EQ(takes(), (Takes{{0, 512}}));
}

TEST_F(AuditionCacheTest, InvalidatingDiscardsEverythingAndRecordingGoesOn)
{
    play(0, 1000, 0);
    cache.invalidate();
    EXPECT_TRUE(read(0, 10).empty());
    play(1000, 1000, 1000);
    EXPECT_EQ(takes(), (Takes{{1000, 2000}}));
}

TEST_F(AuditionCacheTest, AnOfflineRenderLosesNothingAndRealTimeNeverLeavesAHole)
{
    constexpr int manyQueues = 3'000'000;
    cache.setOfflineWait(true);
    play(0, manyQueues, 0);
    EXPECT_TRUE(read(0, manyQueues) == counting(0, manyQueues));

    cache.setOfflineWait(false);
    play(0, manyQueues, 7);
    const Frames last = read(manyQueues - 1, 1);
    // After an overflow the last frame must be missing, not the first pass's stale value;
    // otherwise it is 7 + 2999999.
    EXPECT_EQ(last, cache.counters().overflows > 0 ? Frames{} : counting(manyQueues + 6, 1));
}

TEST_F(AuditionCacheTest, AnAdoptedArchiveEndsInSilenceAndCanBePlayedOver)
{
    play(20000, 100, 0);
    Frames whole(5000, 1.0f);
    whole[4998] = NAN;
    whole[4999] = INFINITY;
    auto archive = std::make_shared<OriginalAuditionCache::Archive>();
    const std::atomic<bool> cancelled = true;
    EXPECT_FALSE(archive->writeWhole(0, whole.data(), whole.data(), 5000, &cancelled));
    ASSERT_TRUE(archive->writeWhole(mainInputSource, whole.data(), whole.data(), 5000));
    cache.adoptArchive(archive);

    play(100, 100, 0);
    // The take at 20000 went when the archive was adopted, and the new block splits the archive in
    // two.
    EXPECT_EQ(takes(), (Takes{{0, 100}, {100, 200}, {200, 5000}}));
    // Frames 4998 and 4999 held NaN and infinity, and 5000 and 5001 lie past the archive's end;
    // all read as zero.
    EXPECT_EQ(read(4997, 5), (Frames{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Blocks told to be +0 are filed as +0, in messages that carried sound before (more blocks than the queue holds),
// and in a take that goes on from sound.
TEST_F(AuditionCacheTest, FilesBlocksToldSilentAsPositiveZero)
{
    constexpr int silenceFrom = 120000, soundFrom = 130000, end = 140000;
    cache.setOfflineWait(true);
    // Values start at 1, so the blocks told silent hold nonzero samples and zeros can't come from
    // the input.
    for (int position = 0; position < end; position += 100)
        play(position, 100, position + 1, true, position >= silenceFrom && position < soundFrom);
    EXPECT_EQ(takes(), (Takes{{0, end}}));
    for (const int source : {mainInputSource, 1}) {
        const Frames heard = read(0, end, source);
        ASSERT_EQ(heard.size(), 2u * end);
        EXPECT_TRUE(std::ranges::equal(std::span(heard).first(2 * silenceFrom), counting(1, silenceFrom))) << source;
        // Compares bits because -0 would pass an ordinary comparison with 0.
        EXPECT_TRUE(std::ranges::all_of(std::span(heard).subspan(2 * silenceFrom, 2 * (soundFrom - silenceFrom)),
                                        [](float x) { return std::bit_cast<std::uint32_t>(x) == 0; }))
            << source;
        EXPECT_TRUE(
            std::ranges::equal(std::span(heard).subspan(2 * soundFrom), counting(soundFrom + 1, end - soundFrom)))
            << source;
    }
}

TEST(OriginalAuditionCache, HasNothingBeforeItIsStarted)
{
    // Unlike the fixture, nothing calls isReady before the block is played.
    OriginalAuditionCache cache;
    const float sample = 1.0f;
    cache.processBlock(OriginalAuditionCache::Feed::Stems, {&sample}, {&sample}, 1, {true, true}, 1, true);
    Frames out;
    EXPECT_EQ(cache.readRange(0, 0, 1, out), Result::Unavailable);
}

} // namespace
} // namespace bt6::engine
