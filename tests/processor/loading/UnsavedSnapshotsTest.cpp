/*
 * Checks which snapshot files stay on disk, and what the session remembers, as snapshots are
 * recorded and discarded. A test first writes a file to the instance's unsaved subfolder and then
 * records it for a lane. Each record carries the discard generation its writer saw, and one that
 * is out of date by then is refused.
 */
#include "platform/Files.h"
#include "processor/LoadoutFixture.h"
#include "state/UnsavedFolder.h"

namespace bt6::test {
namespace {

/// The instance's working copies, as the set editor's snapshots leave them.
class WorkingCopies : public LoadoutFixture {
protected:
    // The part of the name before the dash is the series, and the number after it gives the age
    // within that series.
    std::string copy(const std::string& name)
    {
        const auto file = unsavedSubfolder(loadout.unsaved.instanceId()).getChildFile(name);
        return drums::writeSet(file.getFullPathName().toStdString(), drums::makeSetOf({noise(3000)}));
    }

    // Reads the generation at the moment of recording, so it is never stale here. A test of a late
    // snapshot has to build its own request.
    bool record(int lane, const std::string& path, const std::string& reopened = {})
    {
        return loadout.unsaved.recordSnapshot({.lane = lane,
                                               .path = path,
                                               .editCount = 1,
                                               .generation = loadout.unsaved.discardGeneration(),
                                               .laneWorkingFile = reopened});
    }

    // Two new sets share the series of "new:Untitled".
    static constexpr const char* series = "00000000000000aa";
};

TEST_F(WorkingCopies, EachSnapshotReplacesTheLanesLastButNeverAnotherLanesWork)
{
    const auto first = copy("00000000000000aa-1.qub"), second = copy("00000000000000aa-2.qub");
    ASSERT_TRUE(record(core::Lane::Snare, first));
    ASSERT_TRUE(record(core::Lane::Snare, second));
    EXPECT_FALSE(fs::isFile(first));
    EXPECT_EQ(session.unsaved.editorSnapshot, second);
    EXPECT_EQ(session.unsaved.editorLane, core::Lane::Snare);
    EXPECT_TRUE(session.unsaved.dirty);

    // This name is free again, since recording `second` deleted the first file. Series and folder
    // are the same as the snare's, so only the lane keeps the two apart.
    const auto kicks = copy("00000000000000aa-1.qub");
    ASSERT_TRUE(record(core::Lane::Kick, kicks));
    EXPECT_TRUE(fs::isFile(second));

    // Discarding the snare's work leaves the kick's copy, though it is of the same series.
    loadout.unsaved.discardUnsavedQubs(core::Lane::Snare, series);
    EXPECT_FALSE(fs::isFile(second));
    EXPECT_TRUE(fs::isFile(kicks));
    // The session entry names the kick's snapshot, the last recorded, so discarding the snare's
    // must not clear it.
    EXPECT_EQ(session.unsaved.editorSnapshot, kicks);
}

TEST_F(WorkingCopies, ASnapshotWrittenWhileTheWorkWasDiscardedIsDeleted)
{
    const auto written = copy("00000000000000aa-3.qub");
    // Taken before the discard, as by a writer still busy at that time. The discard names another
    // series, yet it makes this generation stale all the same.
    const auto generation = loadout.unsaved.discardGeneration();
    loadout.unsaved.discardUnsavedQubs(core::Lane::Snare, "ffffffffffffffff");
    EXPECT_FALSE(loadout.unsaved.recordSnapshot({.lane = core::Lane::Snare, .path = written, .generation = generation}));
    EXPECT_FALSE(fs::isFile(written));
    EXPECT_FALSE(session.unsaved.present);

    // A stale record without a path has no file to delete and must still leave the session without
    // an entry.
    EXPECT_FALSE(loadout.unsaved.recordSnapshot({.lane = core::Lane::Snare, .generation = generation}));
    EXPECT_FALSE(session.unsaved.present);
}

TEST_F(WorkingCopies, TheFirstSnapshotAfterAReopenRemovesOnlyTheOlderOfItsSeries)
{
    const auto older = copy("00000000000000aa-40.qub"), reopened = copy("00000000000000aa-41.qub");
    const auto otherSeries = copy("00000000000000bb-7.qub");
    ASSERT_TRUE(record(core::Lane::Snare, reopened));
    const auto next = copy("00000000000000aa-44.qub");
    // Of 40, 41 and 44 only 40 goes: 41 is the file the lane was reopened from, and 44 is the new
    // one. The 7 is lower still but belongs to another series.
    ASSERT_TRUE(record(core::Lane::Snare, next, reopened));
    EXPECT_FALSE(fs::isFile(older));
    EXPECT_TRUE(fs::isFile(reopened));
    EXPECT_TRUE(fs::isFile(next));
    EXPECT_TRUE(fs::isFile(otherSeries));
}

} // namespace
} // namespace bt6::test
