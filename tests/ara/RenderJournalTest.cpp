/*
 * Checks two records of rendering. The journal takes a note of each block but stores just those
 * that differ notably from the blocks before, in a ring that keeps the latest; the statistics
 * count blocks and samples from the start of playback and find the first sound. For the
 * statistics, `beginBlock` comes first, since the offset it returns is what `noteAudible` takes.
 */
#include "ara/render/RenderJournal.h"

#include <gtest/gtest.h>

#include <vector>

namespace bt6::ara {
namespace {

using Class = RenderJournal::EventClass;

struct Stream {
    RenderJournal journal;
    std::int64_t next = 0;

    // Each block starts where the last one ended, so the positions alone raise no jump. A test
    // makes one by moving `next` itself.
    void block(bool playing = true, std::uint64_t thread = 1, std::int32_t regions = 1, int length = 512)
    {
        journal.note(
            {.position = next, .length = length, .playing = playing, .regionCount = regions, .threadId = thread});
        next += length;
    }

    // Reads from record 0, which holds only while no more records were written than the ring has
    // room for.
    std::vector<Class> classes() const
    {
        std::vector<Class> seen;
        for (std::uint32_t i = 0; i < journal.written(); ++i)
            seen.push_back(journal.record(i).eventClass);
        return seen;
    }
};

TEST(RenderJournal, RecordsOnlyTheNotableBlocks)
{
    Stream stream;
    stream.block(false);
    for (int i = 0; i < 10; ++i)
        stream.block(false);
    EXPECT_EQ(stream.classes(), std::vector<Class>{Class::FirstBlock}) << "a steady stream on one thread is quiet";

    stream.block(true);
    stream.block(true, 2); // another thread early in the stream
    stream.block(true, 2);
    // Skips ahead without a block, so the next position isn't the one the journal expects.
    stream.next += 4096;
    stream.block(true, 2);
    stream.block(true, 2, 3);
    stream.block(false, 2, 3);
    EXPECT_EQ(stream.classes(), (std::vector<Class>{Class::FirstBlock, Class::Started, Class::ThreadChanged,
                                                    Class::Jumped, Class::RegionCountChanged, Class::Stopped}));
    const auto started = stream.journal.record(1);
    EXPECT_EQ(started.blocksSince, 11) << "the ten quiet blocks and this one";
    EXPECT_TRUE(started.playing);
    EXPECT_EQ(started.blockLength, 512);
    EXPECT_EQ(started.position, 11 * 512);

    // Past the first sixteen blocks of a streak, a change of thread alone is no longer worth a record.
    for (int i = 0; i < 20; ++i)
        stream.block(false, 2, 3);
    const auto before = stream.journal.written();
    stream.block(false, 5, 3);
    EXPECT_EQ(stream.journal.written(), before);
}

TEST(RenderJournal, TheRingKeepsTheLatestRecords)
{
    Stream stream;
    for (std::size_t i = 0; i < RenderJournal::capacity + 3; ++i) {
        stream.block(true);
        stream.block(false);
    }
    const auto written = stream.journal.written();
    // `written()` is a running total and may pass the capacity. The newest record is therefore at
    // `written() - 1`.
    ASSERT_GT(written, RenderJournal::capacity);
    EXPECT_EQ(stream.journal.record(written - 1).eventClass, Class::Stopped);
    EXPECT_EQ(stream.journal.record(written - 2).eventClass, Class::Started);
}

TEST(PlaybackStatistics, CountFromTheStartOfPlaybackToTheFirstSound)
{
    PlaybackStatistics stats;
    // A stopped block has no offset from the start of playback, hence -1.
    EXPECT_EQ(stats.beginBlock(false, 0, 512, 0.5f, false, 0.0), -1);
    EXPECT_EQ(stats.stoppedBlocks.load(), 1u);

    auto offset = stats.beginBlock(true, 1000, 512, 0.0f, false, 10.0);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(stats.stoppedBlocks.load(), 0u) << "a start counts afresh";
    EXPECT_EQ(stats.startPosition.load(), 1000);
    // The last argument is the first audible sample within the block, or -1 if the block is
    // silent.
    stats.noteAudible(offset, 1000, -1);
    offset = stats.beginBlock(true, 1512, 512, 0.25f, false, 20.0);
    stats.noteAudible(offset, 1512, 7);
    offset = stats.beginBlock(true, 2024, 512, 0.75f, true, 30.0);
    stats.noteAudible(offset, 2024, 0);
    EXPECT_EQ(stats.silentBlocks.load(), 1u);
    // The sound begins 7 samples into the second block, so at 512 + 7 = 519 from the start. The
    // third block is audible too but doesn't move it.
    EXPECT_EQ(stats.firstAudibleOffset.load(), 512 + 7);
    EXPECT_EQ(stats.firstAudiblePosition.load(), 1512 + 7);
    EXPECT_EQ(stats.samplesPlayed.load(), 3 * 512);
    EXPECT_EQ(stats.offlineBlocks.load(), 1u);
    EXPECT_FLOAT_EQ(stats.playingPeak.load(), 0.75f);
}

} // namespace
} // namespace bt6::ara
