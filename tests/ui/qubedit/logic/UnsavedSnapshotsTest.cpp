/*
 * Checks snapshots of unsaved edits in two stages: makeSnapshotJob captures the view's state as a
 * job, the test gives it a destination, and writeSnapshot consumes the job and returns the written
 * path. The tests cover audio from memory, from the source file and from both, and read the result
 * back as a set file. Since a job is separate from the view, it can be written on another thread
 * while editing goes on.
 */
#include "format/Qub6File.h"
#include "support/sets/SetImage.h"
#include "ui/qubedit/logic/SavedSets.h"
#include "ui/qubedit/logic/UnsavedSnapshots.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <thread>

using namespace bt6;
using namespace bt6::test;
using namespace bt6::ui::qubedit::logic;
using testing::IsEmpty;
using testing::MatchesRegex;
namespace stdfs = std::filesystem;

namespace {

// Can be called again within a test: creating folders that exist is not an error.
std::string unsavedFolder()
{
    const std::string folder = stdfs::path(scratchPath("Unsaved/x")).parent_path().string();
    stdfs::create_directories(folder);
    return folder;
}

} // namespace

TEST(UnsavedSnapshots, KeysAndSequenceNumbersReadBack)
{
    QubEditModel model;
    EXPECT_EQ(snapshotKey("", model), snapshotKey("", model));
    // FNV-1a of the four bytes "new:" from the given offset.
    std::uint64_t h = 0x14650fb0739d0383ull;
    // The exclusive or comes before the multiplication, which makes it FNV-1a and not FNV-1. The
    // product wraps at 64 bits, as unsigned arithmetic does.
    for (const char c : std::string{"new:"})
        h = (h ^ static_cast<std::uint8_t>(c)) * 0x100000001b3ull;
    // Sixteen hex digits, padded with zeros, and the terminating null.
    char expected[17];
    std::snprintf(expected, sizeof expected, "%016llx", static_cast<unsigned long long>(h));
    EXPECT_EQ(snapshotKey("", model), expected);
    EXPECT_THAT(snapshotKey("/sets/Kick.qub", model), MatchesRegex("[0-9a-f]{16}"));

    const std::string key = "0123456789abcdef";
    EXPECT_EQ(snapshotFileName(key, 42), key + "-42.qub");
    EXPECT_EQ(snapshotSequence("/unsaved/" + key + "-42.qub"), 42u);
    // Zero stands for a name that is no snapshot's: capital hex digits, no number, a capital
    // extension, a letter in the number, or a number too large for 64 bits.
    EXPECT_EQ(snapshotSequence("/unsaved/0123456789ABCDEF-42.qub"), 0u);
    EXPECT_EQ(snapshotSequence("/unsaved/" + key + "-.qub"), 0u);
    EXPECT_EQ(snapshotSequence("/unsaved/" + key + "-42.QUB"), 0u);
    EXPECT_EQ(snapshotSequence("/unsaved/" + key + "-4x2.qub"), 0u);
    EXPECT_EQ(snapshotSequence("/unsaved/" + key + "-99999999999999999999.qub"), 0u);
}

TEST(UnsavedSnapshots, ANewSetIsWrittenWholeFromMemory)
{
    QubEditViewModel view;
    EXPECT_EQ(outcomeOf(makeSnapshotJob(view)), "ModelInvalid: nothing to snapshot");
    view.startNew();
    ASSERT_NE(view.addSampleFromPcm("Hit", tone(300, 1, 1), 1, 44100, 0.2, 0, 0, {}), 0u);
    SnapshotJob job = valueOf(makeSnapshotJob(view));
    EXPECT_EQ(job.sourceKind, SnapshotSource::None);
    EXPECT_EQ(job.model.mtad.creator, "Brontal 6 editor snapshot");
    EXPECT_EQ(outcomeOf(writeSnapshot(std::move(job))), "ModelInvalid: snapshot has no destination");

    // The first job was moved into the refused write, so a second one is made from the unchanged
    // view.
    SnapshotJob named = valueOf(makeSnapshotJob(view));
    const std::string folder = unsavedFolder();
    named.destination = fs::joinPath(folder, snapshotFileName(named.key, named.editCount));
    const std::string written = valueOf(writeSnapshot(std::move(named)));
    EXPECT_THAT(filesEndingWith(folder, ".bt6tmp"), IsEmpty());
    const auto file = valueOf(fmt::Qub6File::open(written));
    EXPECT_EQ(file.model().samples.size(), 1u);
}

TEST(UnsavedSnapshots, ABandRenameCopiesTheSourcesChunks)
{
    const std::string path = writeRichSet();
    const auto chunks = audioChunks(path);
    QubEditViewModel view;
    ASSERT_TRUE(view.openFile(path, standardReadLimits()));
    ASSERT_TRUE(view.model.renameBand(0, "Quiet"));
    SnapshotJob job = valueOf(makeSnapshotJob(view));
    EXPECT_EQ(job.sourceKind, SnapshotSource::File);
    EXPECT_FALSE(job.hasNewSamples);
    EXPECT_FALSE(job.audioChanged);
    job.destination = fs::joinPath(unsavedFolder(), snapshotFileName(job.key, job.editCount));
    const std::string written = valueOf(writeSnapshot(std::move(job)));
    // A rename touches no audio, so the snapshot must carry the source's payloads over byte for
    // byte.
    EXPECT_EQ(audioChunks(written), chunks);
    EXPECT_EQ(valueOf(fmt::Qub6File::open(written)).model().mtad.dynamics[0].label, "Quiet");
}

TEST(UnsavedSnapshots, AReplacedSampleTakesItsAudioFromMemory)
{
    const std::string path = writeRichSet();
    QubEditViewModel view;
    ASSERT_TRUE(view.openFile(path, standardReadLimits()));
    ASSERT_TRUE(view.replaceSampleAudio(4, tone(256, 1, 4), 1, 44100, 0, 0));
    SnapshotJob job = valueOf(makeSnapshotJob(view));
    // Sample 4 kept its audio in chunks 5 and 6. Both are marked as edited, so that the old
    // payload is not copied beside the new one.
    EXPECT_EQ(job.editedChunkUids, (std::vector<std::uint64_t>{5, 6}));
    job.destination = fs::joinPath(unsavedFolder(), "replaced.qub");
    const std::string written = valueOf(writeSnapshot(std::move(job)));
    const auto chunks = audioChunks(written);
    EXPECT_FALSE(chunks.contains({static_cast<std::uint32_t>(fmt::ChunkType::AUDI), 5}));
    QubEditViewModel reopened;
    ASSERT_TRUE(reopened.openFile(written, standardReadLimits()));
    EXPECT_EQ(valueOf(reopened.sampleAudio(4)).samples, tone(256, 1, 4));
}

TEST(UnsavedSnapshots, ASourceRewrittenByAnotherInstanceIsNeverMixedIn)
{
    const std::string path = writeRichSet();
    QubEditViewModel view;
    ASSERT_TRUE(view.openFile(path, standardReadLimits()));
    ASSERT_TRUE(view.replaceSampleAudio(4, tone(256, 1, 4), 1, 44100, 0, 0));
    SnapshotJob job = valueOf(makeSnapshotJob(view));
    job.destination = fs::joinPath(unsavedFolder(), "rewritten.qub");
    // The source changes after the job was made and before it is written, so a check while making
    // the job would miss it.
    valueOf(SampleSet::everything(900).writeTo(path));

    // Copied first, because the job is moved away in the next call.
    const std::string destination = job.destination;
    EXPECT_EQ(outcomeOf(writeSnapshot(std::move(job))), "ModelInvalid: Sample source changed or is unavailable");
    EXPECT_FALSE(stdfs::exists(destination));
    EXPECT_THAT(filesEndingWith(unsavedFolder(), ".bt6tmp"), IsEmpty());
}

// Run under ThreadSanitizer too: the worker shares only the undo copy's owner with the editing thread.
TEST(UnsavedSnapshots, AreWrittenOnAWorkerWhileTheSetIsEditedAndSaved)
{
    const std::string path = writeRichSet();
    QubEditViewModel view;
    ASSERT_TRUE(view.openFile(path, standardReadLimits()));
    ASSERT_TRUE(view.model.renameBand(0, "Quiet"));
    const std::uint64_t removed = 9;
    {
        const Sample* sample = view.model.findSample(removed);
        // The sample changes its band and stays in the set. This is done before the job is made,
        // so the snapshot has to show it.
        ASSERT_TRUE(view.model.moveSamplesToBand({sample->uid}, 0));
    }
    SnapshotJob job = valueOf(makeSnapshotJob(view));
    const std::string folder = unsavedFolder();
    job.destination = fs::joinPath(folder, snapshotFileName(job.key, job.editCount));
    const std::string expectedName = job.destination;

    // Starts as an error, so a worker that delivered nothing cannot pass for a success.
    fmt::Result<std::string> written = fmt::failWith(fmt::ErrorCode::ReadIo, "not yet");
    // The worker owns the job outright, and mutable lets it move the job on. The result is shared
    // by reference without a lock, which holds because this thread does not read it until after
    // the join.
    std::thread worker([&written, job = std::move(job)]() mutable { written = writeSnapshot(std::move(job)); });
    for (int i = 0; i < 20; ++i)
        view.model.renameBand(1, "Loud " + std::to_string(i));
    // Into another file: a save over the source while the snapshot copies from it makes the snapshot refuse.
    valueOf(view.saveToPath(stdfs::path(path).parent_path().string() + "/Saved.qub"));
    worker.join();

    EXPECT_EQ(valueOf(std::move(written)), expectedName);
    EXPECT_THAT(stdfs::path(expectedName).filename().string(), MatchesRegex("[0-9a-f]{16}-[0-9]+\\.qub"));
    QubEditViewModel restored;
    ASSERT_TRUE(restored.openFile(expectedName, standardReadLimits()));
    // Band 0 was renamed before the job was made, and the sample must be found in that same band.
    // The worker's timing has no say in either.
    EXPECT_EQ(restored.model.bands[0].name, "Quiet");
    EXPECT_EQ(restored.model.findSample(removed)->bandId, restored.model.bandIds[0]);
    EXPECT_THAT(filesEndingWith(folder, ".bt6tmp"), IsEmpty());
}
