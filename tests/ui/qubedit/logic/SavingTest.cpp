/*
 * Drives the editor's save paths on real files in a scratch folder and judges them by what is left
 * on disk: the target's bytes, its audio chunks, the model read back and any temporary files. The
 * SavingASet fixture writes a rich set, opens it in a view and attaches an undo stack, so a test
 * edits the model, saves, and then reads the file with a fresh reader or a second view. Tests that
 * start from a new set, a legacy file or several files build their own view instead. The edit
 * counter and the saved edit counter link the two halves: they differ after an edit and meet after
 * a successful save.
 */
#include "format/Qub6File.h"
#include "format/model/DrumType.h"
#include "sources/build/WavData.h"
#include "sources/instrument/Instrument.h"
#include "sources/legacy/LegacyImporter.h"
#include "support/FileSizeLimit.h"
#include "support/LegacySets.h"
#include "support/sets/SetImage.h"
#include "support/sets/TestPublisher.h"
#include "ui/qubedit/logic/QubCommands.h"
#include "ui/qubedit/logic/SavedSets.h"

#include "drums/Stroke.h"

#include <algorithm>
#include <gmock/gmock.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace bt6;
using namespace bt6::test;
using namespace bt6::ui::qubedit::logic;
using testing::ElementsAre;
using testing::IsEmpty;
namespace stdfs = std::filesystem;

namespace {

/// Undo and redo as the editor's undo manager gives them.
struct UndoStack final : QubHistorySink {
    // The stacks own the commands, with the latest at the back. A command moves between them, so
    // it is in one of the two and never in both.
    std::vector<std::unique_ptr<QubCmd>> done, undone;

    // A null command, or one that refuses to apply, is dropped with false before either stack is
    // touched, so a failed edit does not cost the redo history.
    bool perform(std::unique_ptr<QubCmd> command, QubEditModel& model) override
    {
        if (!command || !command->apply(model))
            return false;
        done.push_back(std::move(command));
        // A new edit starts from the present state, and the undone commands no longer fit it.
        undone.clear();
        return true;
    }
    // There must be a command to undo, since back() on an empty vector is undefined.
    void undo(QubEditModel& model)
    {
        done.back()->revert(model);
        undone.push_back(std::move(done.back()));
        done.pop_back();
        // An undo counts as one more edit. Saved at count 1 and then undone, the model stands at 2
        // and reads as unsaved, which is right because the file still holds the edit.
        ++model.editCounter;
    }
    // Needs an earlier undo with no new edit since. The result of apply is not looked at: the
    // command is expected to fit again on the state that its own revert restored.
    void redo(QubEditModel& model)
    {
        undone.back()->apply(model);
        done.push_back(std::move(undone.back()));
        undone.pop_back();
        ++model.editCounter;
    }
};

// Looks at the folder's direct entries and counts regular files alone, so a folder with a
// temporary's name is not a leftover.
std::vector<std::string> leftoverTemporaries(const std::string& folder)
{
    // A save's temporary file, or the container writer's draft of it.
    std::vector<std::string> files;
    for (const auto& entry : stdfs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // A draft needs both marks. "Kit.qub.bt6tmp" does not end with ".tmp", as a 6 stands
        // before the "tmp", so it has its own test below.
        const bool draft = name.find(".bt6w-") != std::string::npos && name.ends_with(".tmp");
        if (entry.is_regular_file() && (name.ends_with(".bt6tmp") || draft))
            files.push_back(entry.path().string());
    }
    return files;
}

// The uid must be in the model, because the found sample is used unchecked. Band and order key are
// copied into the command before it runs, while the sample can still be looked up.
bool deleteSample(QubEditModel& model, std::uint64_t uid)
{
    const Sample* sample = model.findSample(uid);
    auto command = std::make_unique<RemoveSamplesCmd>();
    command->entries.push_back({uid, sample->bandId, sample->orderKey});
    return model.execute(std::move(command));
}

// The members depend on their order: path comes from set, folder and original come from path, and
// each is built in the order of declaration. The view comes after the undo stack, so it is
// destroyed first and its history pointer never outlives the stack.
class SavingASet : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so tests can rely on an opened file.
    // The sink is attached after the open, so the stack starts with the test's own edits.
    void SetUp() override
    {
        ASSERT_TRUE(view.openFile(path, standardReadLimits()));
        view.model.historySink = &undo;
    }

    // Tests for a difference, not for a greater count: the counter marks a state and says nothing
    // of how far the edits went.
    bool isUnsaved() const { return view.model.editCounter != view.model.savedEditCounter; }

    const SampleSet set = richSet();
    const std::string path = set.write("Kit.qub");
    const std::string folder = stdfs::path(path).parent_path().string();
    // Read before the view opens the file. Comparing with these bytes later shows that a failed
    // save did not touch the target at all.
    const fmt::Bytes original = readFile(path);
    UndoStack undo;
    QubEditViewModel view;
};

} // namespace

TEST_F(SavingASet, AMovedBoundaryKeepsEveryPayloadAndUnknownKey)
{
    const auto chunksBefore = audioChunks(path);
    // Stands in for a mouse drag: the boundary's index and the working positions are set by hand,
    // then committed. Two bands have one inner boundary, so the working list has one entry.
    view.model.boundaryDrag.boundary = 0;
    view.model.boundaryDrag.working = {view.model.boundaries[0] + 10};
    ASSERT_TRUE(view.model.commitBoundaryDrag());
    const auto outcome = valueOf(view.save("", ""));
    EXPECT_EQ(outcome.path, path);
    EXPECT_FALSE(outcome.savedAsNew);
    EXPECT_FALSE(isUnsaved());
    EXPECT_THAT(leftoverTemporaries(folder), IsEmpty());

    // Moving a boundary changes metadata alone, so the payloads must be the same under the same
    // type and uid, not merely decode to the same sound.
    EXPECT_EQ(audioChunks(path), chunksBefore);
    const auto reopened = valueOf(fmt::Qub6File::open(path));
    const fmt::Qub6Model& m = reopened.model();
    EXPECT_EQ(m.mtad.extras, set.model.mtad.extras) << "unknown metadata keys";
    EXPECT_EQ(m.samples[2].extras, set.model.samples[2].extras) << "unknown sample keys";
    EXPECT_EQ(m.samples[3].extras, set.model.samples[3].extras);
    EXPECT_EQ(fmt::findExtra(m.mtad.dynamics[1].extras, 77)->value, hex("01"));
    // The editor holds a boundary in steps of 127 and the file holds a fraction: step 64 is stored
    // as 64 / 127.0, about 0.504. The test divides the same way, so exact equality holds.
    EXPECT_EQ(m.mtad.dynamics[0].upper, (view.model.boundaries[0]) / 127.0);
    EXPECT_EQ(m.mtad.legacy, set.model.mtad.legacy);
    std::vector<std::string> extraTypes;
    for (const auto& chunk : m.extra_chunks)
        extraTypes.push_back(fmt::chunkTypeText(chunk.type));
    EXPECT_THAT(extraTypes, testing::IsSupersetOf({"DESC", "zzzz"}));

    // An outside reader, which also tests the FLAC bodies with flac -t.
    fmt::Bytes allAudio;
    // The samples are joined in the set's order. The script's output is compared as one run of
    // bytes, so a wrong order fails as surely as wrong audio.
    for (const fmt::Bytes& sample : set.audio)
        allAudio.insert(allAudio.end(), sample.begin(), sample.end());
    const std::string read = scratchPath("read.raw");
    const std::string command = "/usr/bin/python3 '" + sourcePath("tests/ui/qubedit/logic/check_saved_set.py") +
                                "' '" + path + "' > '" + read + "' 2> /dev/null";
    // The script's error output is discarded, so the exit status is the one sign that it failed.
    // It is asserted first because a failed script would leave output not worth comparing.
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readFile(read), allAudio);
}

TEST_F(SavingASet, ReplacedAudioChangesOnlyItsOwnChunk)
{
    const auto before = audioChunks(path);
    const auto newAudio = tone(700, 2, 3.0f);
    ASSERT_TRUE(view.replaceSampleAudio(7, newAudio, 2, 48000, 0, 0));
    valueOf(view.save("", ""));

    auto after = audioChunks(path);
    // The chunk map is keyed by the raw type number, so the enum value has to be converted for
    // lookups.
    const auto audi = static_cast<std::uint32_t>(fmt::ChunkType::AUDI);
    EXPECT_FALSE(after.contains({audi, 8})) << "the old payload is gone";
    ASSERT_TRUE(after.contains({audi, 7}));
    // The new chunk is taken out of one map and the old chunk 8 out of the other. What remains
    // must be equal, so a change to another sample's payload, or a stray chunk, would show.
    after.erase({audi, 7});
    auto expected = before;
    expected.erase({audi, 8});
    EXPECT_EQ(after, expected);

    QubEditViewModel reopened;
    ASSERT_TRUE(reopened.openFile(path, standardReadLimits()));
    // Compares floats for equality, not within a tolerance: the replaced audio has to survive the
    // file without loss.
    EXPECT_EQ(valueOf(reopened.sampleAudio(7)).samples, newAudio);
    const fmt::SmplEntry& entry = reopened.fileSource->model().samples[2];
    // The sample's entry must follow the payload: it now names chunk 7 instead of 8, and no longer
    // has a second chunk for a tail.
    EXPECT_EQ(entry.audi_uid, 7u);
    EXPECT_FALSE(entry.audt_uid);
    EXPECT_EQ(entry.codec, 0u);
}

TEST_F(SavingASet, ReplacedAudioSavedOverItsOwnFileOutlastsTheNextSave)
{
    // The save replaced the file the editor read from, so the editor must go on with the one it wrote.
    const auto newAudio = tone(700, 2, 3.0f);
    ASSERT_TRUE(view.replaceSampleAudio(7, newAudio, 2, 48000, 0, 0));
    valueOf(view.save("", ""));
    EXPECT_EQ(valueOf(view.sampleAudio(7)).samples, newAudio);

    ASSERT_TRUE(view.model.renameBand(0, "Quiet"));
    // This save has no new audio of its own. The replaced payload must be carried over from what
    // the first save left behind, or the file would lose it here.
    valueOf(view.save("", ""));
    QubEditViewModel reopened;
    ASSERT_TRUE(reopened.openFile(path, standardReadLimits()));
    EXPECT_EQ(valueOf(reopened.sampleAudio(7)).samples, newAudio);
    EXPECT_EQ(reopened.model.bands[0].name, "Quiet");
}

TEST_F(SavingASet, EveryFailedStepLeavesTheTargetWholeAndTheSetUnsaved)
{
    // Each case blocks one step and then clears the block: a folder occupies the path of the
    // temporary file, a folder with content occupies the path of the rewrite, or the target loses
    // its write permission. The member named undo belongs to the case and is not the fixture's
    // stack.
    const struct {
        const char* step;
        std::function<void()> arrange;
        std::function<void()> undo;
    } cases[] = {
        {"writer", [&] { stdfs::create_directory(path + ".bt6tmp"); }, [&] { stdfs::remove_all(path + ".bt6tmp"); }},
        {"measurement rewrite", [&] { stdfs::create_directories(path + ".bt6tmp.physical/x"); },
         [&] { stdfs::remove_all(path + ".bt6tmp.physical"); }},
        {"replace", [&] { stdfs::permissions(path, stdfs::perms{0444}); },
         [&] { stdfs::permissions(path, stdfs::perms{0644}); }},
    };
    // One edit serves all the failures. It has to stay unsaved through each of them, so that every
    // save in this test has the same change to write.
    ASSERT_TRUE(view.replaceSampleAudio(4, tone(300, 1, 2.0f), 1, 44100, 0, 0));
    for (const auto& c : cases) {
        c.arrange();
        EXPECT_FALSE(view.save("", "")) << c.step;
        // The block is cleared before the checks, so they see just what the save left and the next
        // case starts without it.
        c.undo();
        EXPECT_EQ(readFile(path), original) << c.step;
        EXPECT_THAT(leftoverTemporaries(folder), IsEmpty()) << c.step;
        EXPECT_TRUE(isUnsaved()) << c.step;
    }
    {
        // The limit lives in its own block because the last save of this test has to write past
        // 4096 bytes and succeed.
        const FileSizeLimit fullDisk(4096);
        EXPECT_FALSE(view.save("", "")) << "full disk";
    }
    EXPECT_EQ(readFile(path), original);
    EXPECT_THAT(leftoverTemporaries(folder), IsEmpty());
    EXPECT_TRUE(isUnsaved());

    // The first eight characters are the error code with its colon. The rest of the message is
    // left open.
    EXPECT_EQ(outcomeOf(view.saveAs(folder + "/missing/Kit.qub", folder)).substr(0, 8), "WriteIo:");
    EXPECT_TRUE(isUnsaved());

    // The same view saves after all those failures, so none of them left it in a state that blocks
    // a later save.
    valueOf(view.save("", ""));
    EXPECT_FALSE(isUnsaved());
    EXPECT_NE(readFile(path), original);
}

TEST_F(SavingASet, AProcessKilledMidSaveLeavesTheOldFile)
{
    ASSERT_TRUE(view.replaceSampleAudio(4, tone(300, 1, 2.0f), 1, 44100, 0, 0));
    // The child works on a copy of the process. Whatever its save does to the view is lost with
    // it, and only its effects on disk reach the parent, whose set therefore stays unsaved.
    if (const pid_t child = fork(); child == 0) {
        // A write past the file size limit signals the writer, which then dies by SIGKILL: midway through the file.
        const rlimit limit{std::max<rlim_t>(original.size() / 2, 1), RLIM_INFINITY};
        // The soft limit is half the old file's size: with an old file of 10000 bytes, a write
        // starting at or beyond byte 5000 raises SIGXFSZ. The lower bound of 1 keeps the limit
        // above zero.
        setrlimit(RLIMIT_FSIZE, &limit);
        // SIGKILL cannot be caught, so no destructor or cleanup runs in the child. SIGXFSZ would
        // end it by default too, but the parent checks for SIGKILL.
        std::signal(SIGXFSZ, [](int) { std::raise(SIGKILL); });
        (void)view.save("", "");
        // Reached if the save ended without being killed. The child leaves without running the
        // test framework's exit code, and its normal exit then fails the parent's signal check.
        _exit(0);
    } else {
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    EXPECT_EQ(readFile(path), original);
    EXPECT_EQ(leftoverTemporaries(folder).size(), 1u) << "the killed save's half-written file";
    EXPECT_TRUE(isUnsaved());

    // The next save puts the set in place over the killed one's temporary file. The container's draft inside it
    // stays for the next start to sweep: it is younger than this process, which a sweep never touches.
    valueOf(view.save("", ""));
    const auto left = leftoverTemporaries(folder);
    EXPECT_TRUE(std::ranges::none_of(left, [](const std::string& p) { return p.ends_with(".bt6tmp"); }));
    EXPECT_LE(left.size(), 1u);
    EXPECT_TRUE(fmt::Qub6File::open(path));
}

TEST_F(SavingASet, ADeletedSampleComesBackBitExactAfterUndo)
{
    const auto before = audioChunks(path);
    ASSERT_TRUE(deleteSample(view.model, 4));
    valueOf(view.save("", ""));
    // Chunk 5 is the payload of sample 4. Its absence shows that the save really dropped the
    // audio, which gives the undo below something to restore.
    EXPECT_FALSE(audioChunks(path).contains({static_cast<std::uint32_t>(fmt::ChunkType::AUDI), 5}));
    EXPECT_FALSE(view.undoCopyPath.empty());
    const auto saved = valueOf(fmt::Qub6File::open(path));
    EXPECT_EQ(saved.model().samples.size(), 3u);
    EXPECT_EQ(saved.model().samples[0].roomPartners(), (fmt::RoomPartners{0, 0, 0})) << "its partner is gone";

    undo.undo(view.model);
    // The target lost the payload in the first save, so this one must fetch it from elsewhere, and
    // the undo copy is what the view kept for that. Equality with the first map covers uid and
    // bytes alike.
    valueOf(view.save("", ""));
    EXPECT_EQ(audioChunks(path), before);
}

TEST_F(SavingASet, AnAddedSampleSurvivesUndoAndRedoAcrossSaves)
{
    const auto added = tone(400, 1, 5.0f);
    const std::uint64_t uid = view.addSampleFromPcm("Added", added, 1, 44100, 0.1, 0, 0, {});
    // A uid of 0 means that the sample was not added.
    ASSERT_NE(uid, 0u);
    valueOf(view.save("", ""));
    undo.undo(view.model);
    valueOf(view.save("", ""));
    EXPECT_EQ(valueOf(fmt::Qub6File::open(path)).model().samples.size(), 4u);
    undo.redo(view.model);
    // The save before this one wrote the set without the sample, so the file on disk no longer has
    // its audio. The redo works only if the view still holds it.
    valueOf(view.save("", ""));

    QubEditViewModel reopened;
    ASSERT_TRUE(reopened.openFile(path, standardReadLimits()));
    ASSERT_NE(reopened.model.findSample(uid), nullptr);
    EXPECT_EQ(valueOf(reopened.sampleAudio(uid)).samples, added);
}

TEST_F(SavingASet, AFactorySetSavesAsNewFilesInTheUsersFolder)
{
    const std::string factory = set.write("factory/Kick.qub");
    const TestPublisher publisher;
    publisher.sign(factory);
    const fmt::Bytes signedBytes = readFile(factory);
    const std::string user = scratchPath("user/.keep");
    const std::string userFolder = stdfs::path(user).parent_path().string();

    // Each round opens the factory file in a fresh view. The first takes the plain name, and the
    // second finds Kick.qub in the user's folder and has to move on to "Kick 2.qub" instead of
    // replacing it.
    for (const char* expected : {"Kick.qub", "Kick 2.qub"}) {
        QubEditViewModel factoryView;
        ASSERT_TRUE(factoryView.openFile(factory, standardReadLimits()));
        // The premise of the test: the signature must be recognised, or the save would take the
        // path of an ordinary user's file.
        ASSERT_EQ(factoryView.fileSource->publisherKind(), 1u);
        ASSERT_TRUE(factoryView.model.renameBand(0, "Quiet"));
        const auto outcome = valueOf(factoryView.save(userFolder, ""));
        EXPECT_EQ(outcome.path, userFolder + "/" + expected);
        EXPECT_TRUE(outcome.savedAsNew);
    }
    EXPECT_EQ(readFile(factory), signedBytes);
}

TEST(SavingUnderANewName, TheSetKeepsThatNameThroughTheNextSave)
{
    // A plain edit is written from the opened file; a removed sample makes the save go through the undo copy.
    for (const bool removeASample : {false, true}) {
        const SampleSet set = richSet();
        // Each round has a folder of its own, so the Renamed.qub of the first round is not in the
        // way of the second.
        const std::string path = set.write(removeASample ? "removed/Kit.qub" : "plain/Kit.qub");
        const std::string folder = stdfs::path(path).parent_path().string();
        const fmt::Bytes original = readFile(path);
        UndoStack undo;
        QubEditViewModel view;
        ASSERT_TRUE(view.openFile(path, standardReadLimits()));
        view.model.historySink = &undo;
        if (removeASample)
            ASSERT_TRUE(deleteSample(view.model, view.model.samples.back().uid));
        else
            ASSERT_TRUE(view.model.renameBand(0, "Quiet"));

        const auto renamed = valueOf(view.save(folder, "Renamed"));
        ASSERT_EQ(renamed.path, folder + "/Renamed.qub") << removeASample;
        EXPECT_EQ(view.model.name, "Renamed") << "the editor's title, " << removeASample;

        ASSERT_TRUE(view.model.renameBand(0, "Softer"));
        // No name is given this time. The save must go to the renamed file and not back to the one
        // that was opened, whose bytes are checked below.
        EXPECT_EQ(valueOf(view.save("", "")).path, renamed.path) << removeASample;
        EXPECT_EQ(valueOf(fmt::Qub6File::open(renamed.path)).model().mtad.name, "Renamed") << removeASample;
        EXPECT_EQ(readFile(path), original) << removeASample;
    }
}

TEST_F(SavingASet, AnotherFileIsReplacedOnlyWithAgreementAndNeverAVendorOne)
{
    const std::string other = richSet().write("Other.qub");
    const fmt::Bytes otherBytes = readFile(other);
    ASSERT_TRUE(view.model.renameBand(0, "Quiet"));
    // The path exists and is not the set's own, so the default call refuses and names the file in
    // its message.
    EXPECT_EQ(outcomeOf(view.saveToPath(other)), "ModelInvalid: a qub called Other.qub is already there");
    EXPECT_EQ(readFile(other), otherBytes);
    EXPECT_TRUE(view.saveTargetPath.empty()) << "a failed save keeps the previous target";

    // SAVE still goes over the set's own file.
    valueOf(view.save("", ""));
    EXPECT_EQ(valueOf(fmt::Qub6File::open(path)).model().mtad.dynamics[0].label, "Quiet");

    ASSERT_TRUE(view.model.renameBand(0, "Louder"));
    EXPECT_EQ(valueOf(view.saveToPath(other, Replacing::Agreed)).path, other);

    const std::string vendor = richSet().write("Vendor.qub");
    const TestPublisher publisher;
    publisher.sign(vendor);
    // Read after the signing, so that the signature is part of what must survive. Agreement to
    // replace covers other user files but not this one.
    const fmt::Bytes vendorBytes = readFile(vendor);
    ASSERT_TRUE(view.model.renameBand(0, "Softer"));
    EXPECT_FALSE(view.saveToPath(vendor, Replacing::Agreed));
    EXPECT_EQ(readFile(vendor), vendorBytes);
}

TEST_F(SavingASet, OnlyTheSetsOwnFilesAreReplacedWithoutAsking)
{
    // The owner's target, as a restored snapshot names the file it stands for, is the set's own.
    const std::string standsFor = richSet().write("Stands for.qub");
    view.setSaveTarget(standsFor, static_cast<std::int32_t>(fmt::PublisherKind::User));
    ASSERT_TRUE(view.model.renameBand(0, "Quiet"));
    EXPECT_EQ(valueOf(view.save("", "")).path, standsFor);
    EXPECT_EQ(valueOf(fmt::Qub6File::open(standsFor)).model().mtad.dynamics[0].label, "Quiet");

    // A new set owns none of the files that the one before it did.
    view.startNew();
    // The folder still holds both files that this view had opened or written. The new set gets the
    // same refusal for each as a stranger would.
    ASSERT_NE(view.addSampleFromPcm("Hit", tone(300, 1, 1.0f), 1, 44100, 0.2, 0, 0, {}), 0u);
    EXPECT_EQ(outcomeOf(view.save(folder, "Kit")), "ModelInvalid: a qub called Kit.qub is already there");
    EXPECT_EQ(outcomeOf(view.save(folder, "Stands for")), "ModelInvalid: a qub called Stands for.qub is already there");
    // The one successful save went to the other target, so the file that was opened still has its
    // first bytes.
    EXPECT_EQ(readFile(path), original);
}

TEST_F(SavingASet, ARefusedSaveToPathThatMadeTheUndoCopyStillSavesOverItsOwnFile)
{
    const std::string other = richSet().write("Other.qub");
    const fmt::Bytes otherBytes = readFile(other);
    ASSERT_TRUE(deleteSample(view.model, 4));
    EXPECT_EQ(outcomeOf(view.saveToPath(other)), "ModelInvalid: a qub called Other.qub is already there");
    EXPECT_EQ(readFile(other), otherBytes);
    ASSERT_FALSE(view.undoCopyPath.empty()) << "the refusal came after the undo copy";

    // The undo copy serves as a source of audio and must not become the target: the save still
    // lands on the file that was opened, now with three samples instead of four.
    EXPECT_EQ(valueOf(view.save("", "")).path, path);
    EXPECT_EQ(valueOf(fmt::Qub6File::open(path)).model().samples.size(), set.model.samples.size() - 1);
    EXPECT_EQ(readFile(other), otherBytes);
    EXPECT_THAT(leftoverTemporaries(folder), IsEmpty());
}

TEST_F(SavingASet, AReadOnlyTargetIsRefused)
{
    stdfs::permissions(path, stdfs::perms{0444});
    ASSERT_TRUE(view.model.renameBand(0, "Quiet"));
    // On POSIX systems a rename over a read-only file needs write permission on the folder alone,
    // so the system would let the replacement through. The refusal has to come from a check of the
    // target itself.
    EXPECT_EQ(outcomeOf(view.save("", "")), "WriteIo: '" + path + "' is read-only");
    EXPECT_EQ(readFile(path), original);
    stdfs::permissions(path, stdfs::perms{0644});
}

TEST_F(SavingASet, AFileRewrittenByAnotherInstanceIsNeverMixedIn)
{
    ASSERT_TRUE(view.model.renameBand(0, "Quiet"));
    // A different set takes the place of the opened file at the same path, as if a second editor
    // had saved there.
    SampleSet rewritten = SampleSet::everything(900);
    valueOf(rewritten.writeTo(path));
    const fmt::Bytes theirs = readFile(path);

    const std::string changed = "ModelInvalid: Sample source changed or is unavailable";
    EXPECT_EQ(outcomeOf(view.sampleAudio(4)), changed);
    EXPECT_EQ(outcomeOf(view.save("", "")), changed) << "the metadata rewrite";
    // A removed sample sends the save through the undo copy, a second way of reading the source.
    // It must notice the change just as the plain rewrite does.
    ASSERT_TRUE(deleteSample(view.model, 4));
    EXPECT_EQ(outcomeOf(view.save("", "")), changed) << "the undo copy";
    EXPECT_EQ(readFile(path), theirs);
    EXPECT_TRUE(isUnsaved());
    EXPECT_EQ(view.model.bands[0].name, "Quiet");
}

TEST_F(SavingASet, SaveToPathKeepsItsTargetOnlyWhenItWrote)
{
    ASSERT_TRUE(view.model.renameBand(0, "Quiet"));
    // A bare file name has no folder and "/" has no file name, so neither is a destination.
    EXPECT_EQ(outcomeOf(view.saveToPath("Bare.qub")), "ModelInvalid: no destination");
    EXPECT_EQ(outcomeOf(view.saveAs("/", folder)), "ModelInvalid: no destination");
    const std::string copy = folder + "/Copy.qub";
    EXPECT_EQ(valueOf(view.saveToPath(copy)).path, copy);
    // After the write the view reads from the copy, so the suggested name below is built from Copy
    // and not from Kit.
    EXPECT_EQ(view.fileSource->path(), copy);
    EXPECT_TRUE(view.saveTargetPath.empty());
    EXPECT_EQ(view.suggestCopyName(folder), "Copy_1");
}

TEST(SavingANewSet, WritesIntoAFolderItCreates)
{
    QubEditViewModel view;
    view.startNew();
    ASSERT_NE(view.addSampleFromPcm("Hit", tone(300, 1, 1.0f), 1, 44100, 0.2, 0, 0, {}), 0u);
    // The scratch path is used for its parent, the test's folder. One level below it is missing,
    // and the save has to create it.
    const std::string folder = stdfs::path(scratchPath("x")).parent_path().string() + "/New folder";
    const auto outcome = valueOf(view.save(folder, ""));
    EXPECT_EQ(outcome.path, folder + "/Untitled.qub");
    EXPECT_TRUE(outcome.savedAsNew);
    EXPECT_THAT(leftoverTemporaries(folder), IsEmpty());
    // Its empty bands were left out of the file, so it stays in memory until a save writes it as it stands.
    EXPECT_TRUE(view.writtenOnce);
    EXPECT_FALSE(view.fileSource);
    const auto file = valueOf(fmt::Qub6File::open(outcome.path));
    EXPECT_EQ(file.model().mtad.creator, "Brontal 6 editor");
    EXPECT_EQ(file.model().mtad.name, "Untitled");
    EXPECT_EQ(file.model().mtad.dynamics.size(), 1u) << "the empty bands were left out";
    EXPECT_EQ(view.model.bands.size(), 1u) << "and pruned as one undoable step";
    EXPECT_EQ(view.model.editCounter, view.model.savedEditCounter);
    // The file exists by now, yet no agreement is needed, as this view wrote it. With the bands
    // already pruned, file and memory match, so the view goes over to the file and lets go of the
    // audio in memory.
    EXPECT_EQ(valueOf(view.save(folder, "")).path, outcome.path);
    ASSERT_TRUE(view.fileSource);
    EXPECT_EQ(view.fileSource->path(), outcome.path);
    EXPECT_TRUE(view.addedAudio.empty());

    QubEditViewModel second;
    second.startNew();
    ASSERT_NE(second.addSampleFromPcm("Hit", tone(300, 1, 2.0f), 1, 44100, 0.2, 0, 0, {}), 0u);
    // The same folder and name from another view: having written the file is a claim of the first
    // view and not of the name.
    EXPECT_EQ(outcomeOf(second.save(folder, "")), "ModelInvalid: a qub called Untitled.qub is already there");
    // Two levels are missing here, a and b, and the save fails, while the single missing level
    // above was created.
    EXPECT_EQ(outcomeOf(second.save(stdfs::path(folder).string() + "/a/b", "")).substr(0, 8), "WriteIo:");
}

TEST(SavingANewSet, WithRemovedSamplesRewritesTheSameFileFromMemory)
{
    QubEditViewModel view;
    view.startNew();
    const std::uint64_t kept = view.addSampleFromPcm("Kept", tone(300, 1, 1.0f), 1, 44100, 0.2, 0, 0, {});
    const std::uint64_t gone = view.addSampleFromPcm("Gone", tone(300, 1, 2.0f), 1, 44100, 0.2, 0, 0, {});
    ASSERT_TRUE(deleteSample(view.model, gone));
    const std::string folder = stdfs::path(scratchPath("x")).parent_path().string();
    const auto first = valueOf(view.save(folder, "Mine"));
    EXPECT_TRUE(view.writtenOnce);
    EXPECT_FALSE(view.fileSource);
    ASSERT_TRUE(view.model.setSampleMuted(kept, true));
    // The view has no file source after the first save, so the second one builds the whole file
    // again from memory, over the same path.
    EXPECT_EQ(valueOf(view.save(folder, "")).path, first.path);
    EXPECT_EQ(valueOf(fmt::Qub6File::open(first.path)).model().samples.at(0).muted, true);
}

TEST(SavingALegacySet, SavesAsVersionSixThatLoadsInALane)
{
    const auto audio = lib::WavData::fromFloat(drums::render({drums::Drum::Snare}, 44100), 1, 44100, 16);
    const std::string legacy = LegacyFile({.samples = {{audio}, {audio}}}).save(scratchPath("Old.qub"));
    const fmt::Bytes legacyBytes = readFile(legacy);
    // The import leaves the payloads out, so the audio that the save writes cannot come from this
    // model.
    auto imported = valueOf(fmt::importLegacyQub(legacy, {.headMs = 250, .withPayloads = false}));

    QubEditViewModel view;
    ASSERT_TRUE(view.openLegacy(std::make_shared<const fmt::Qub6Model>(std::move(imported.model)), legacy));
    const std::string folder = stdfs::path(legacy).parent_path().string();
    EXPECT_EQ(outcomeOf(view.saveToPath(folder + "/Other.qub")), "ModelInvalid: a converted qub saves through SAVE");
    ASSERT_TRUE(view.model.renameBand(0, "Only"));
    const auto outcome = valueOf(view.save(folder, "New"));
    EXPECT_EQ(readFile(legacy), legacyBytes);

    const auto file = valueOf(fmt::Qub6File::open(outcome.path));
    // Either sign of a converted set will do: the legacy metadata or a flag in the superblock.
    EXPECT_TRUE(file.model().mtad.legacy || file.superblock().flags != 0);
    // Loads the written file as an instrument at 48000 although the audio was rendered at 44100,
    // so the load also has to cope with a differing rate.
    const auto lane = Instrument::fromQub6(file, outcome.path, 48000);
    EXPECT_TRUE(lane.instrument) << lane.error;
}

TEST(SavingALegacySet, WithEveryGroupInUseGoesOnWithTheFileItWrote)
{
    // A direct and a room sample on each channel and articulation: nothing to prune, so no undo copy is made.
    const auto audio = lib::WavData::fromFloat(drums::render({drums::Drum::Snare}, 44100), 1, 44100, 16);
    const std::string legacy =
        LegacyFile(
            {.samples = {{audio, 1, 1, 0}, {audio, 1, 2, 0}, {audio, 1, 1, 1}, {audio, 1, 1, 2}, {audio, 1, 1, 3}}})
            .save(scratchPath("Whole/Old.qub"));
    const fmt::Bytes legacyBytes = readFile(legacy);
    auto imported = valueOf(fmt::importLegacyQub(legacy, {.headMs = 250, .withPayloads = false}));
    QubEditViewModel view;
    ASSERT_TRUE(view.openLegacy(std::make_shared<const fmt::Qub6Model>(std::move(imported.model)), legacy));
    // The premise of the test: an empty group would be pruned on saving and lead to an undo copy.
    ASSERT_FALSE(view.model.hasEmptyGroups());

    const std::string folder = stdfs::path(legacy).parent_path().string();
    const auto outcome = valueOf(view.save(folder, "New"));
    EXPECT_TRUE(view.undoCopyPath.empty());
    ASSERT_TRUE(view.fileSource);
    EXPECT_EQ(view.fileSource->path(), outcome.path);

    ASSERT_TRUE(view.model.renameBand(0, "Only"));
    EXPECT_EQ(valueOf(view.save("", "")).path, outcome.path) << "the next SAVE goes over the written file";
    EXPECT_EQ(valueOf(fmt::Qub6File::open(outcome.path)).model().mtad.dynamics[0].label, "Only");
    EXPECT_EQ(readFile(legacy), legacyBytes);
}

TEST(SavingAnEditedSet, TheUndoCopyGoesWithTheLastViewOfIt)
{
    const std::string path = writeRichSet();
    std::string copy;
    {
        QubEditViewModel view;
        ASSERT_TRUE(view.openFile(path, standardReadLimits()));
        ASSERT_TRUE(deleteSample(view.model, 4));
        valueOf(view.save("", ""));
        copy = view.undoCopyPath;
        // Checked while the view still needs the copy. Without this, its absence later could mean
        // that it was never made.
        ASSERT_TRUE(stdfs::exists(copy));
        ASSERT_TRUE(view.openFile(path, standardReadLimits()));
        EXPECT_FALSE(stdfs::exists(copy)) << "opening another set lets it go";
        // The second removal makes a new undo copy, and this time the end of the block, where the
        // view is destroyed, has to delete it.
        ASSERT_TRUE(deleteSample(view.model, 1));
        valueOf(view.save("", ""));
        copy = view.undoCopyPath;
    }
    EXPECT_FALSE(stdfs::exists(copy));
}
