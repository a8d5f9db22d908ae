/*
 * Runs the set writer on real files and checks the resulting bytes, the error texts and which
 * draft files remain. The first tests write fresh sets and try the limits on what may be written.
 * The ReplacingASet tests start from an old set on disk and write a different one over it, so that
 * the target can be compared with either the old or the new bytes. The last tests rewrite the
 * metadata of an existing set and look at what happens to its audio.
 */
#include "format/Qub6File.h"
#include "format/SampleSet.h"
#include "format/write/TargetFile.h"
#include "platform/UserFolders.h"
#include "support/FileSizeLimit.h"

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace bt6::fmt;
using namespace bt6::test;
using testing::ElementsAre;
using testing::StartsWith;
namespace stdfs = std::filesystem;

namespace {

// Goes by the name's prefix alone, so links and unfinished files count too. The order is whatever
// the directory gives, so callers compare the count or take the front of a list of one.
std::vector<std::string> draftsIn(const stdfs::path& folder)
{
    std::vector<std::string> drafts;
    for (const auto& entry : stdfs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".bt6w-"))
            drafts.push_back(entry.path());
    return drafts;
}

// Members are initialised in the order they are declared: folder and oldBytes need the target to
// be written already. The sizes 900 and 300 make the two sets differ, and newBytes is what a plain
// write of newSet gives.
class ReplacingASet : public testing::Test {
protected:
    const std::string target = SampleSet::everything(900).write();
    const stdfs::path folder = stdfs::path(target).parent_path();
    const Bytes oldBytes = readFile(target);
    const SampleSet newSet = SampleSet::everything(300);
    const Bytes newBytes = readFile(newSet.write("reference.qub"));
};

} // namespace

TEST(WritingASet, AnIndependentReaderAgrees)
{
    const SampleSet set = SampleSet::everything(20000);
    // The samples are joined in the set's order, because the script gets them as one raw file.
    Bytes allAudio;
    for (const Bytes& sample : set.audio)
        putBytes(allAudio, sample);
    const std::string command = "/usr/bin/python3 '" + sourcePath("tests/format/verify_set.py") + "' '" + set.write() +
                                "' '" + writeFile(scratchPath("audio.raw"), allAudio) + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(WritingASet, ABadPlanLeavesNoFile)
{
    // Each edit breaks one rule, and its text is only the start of the expected error. The texts
    // rest on the uids that everything() gives out: next_uid is 9, the first sample owns payloads
    // 2 and 3, and sample 7 owns AUDI 8.
    const std::pair<void (*)(SampleSet&), const char*> cases[] = {
        {[](SampleSet& s) { s.model.mtad.next_uid = 0; }, "UidLaw: MTAD next_uid must be >= 1"},
        {[](SampleSet& s) { s.blobs[0].type = ChunkType::PRVW; },
         "ModelInvalid: payload blob type must be AUDI or AUDT (got 'PRVW')"},
        {[](SampleSet& s) { s.blobs[0].uid = 0; }, "UidLaw: payload blob uid 0 is reserved"},
        {[](SampleSet& s) { s.blobs[0].uid = 9; }, "UidLaw: payload blob uid 9 >= MTAD.next_uid 9"},
        {[](SampleSet& s) { s.blobs[0].uid = 5; }, "ModelInvalid: duplicate payload blob ('AUDI', uid 5)"},
        {[](SampleSet& s) { s.blobs.pop_back(); },
         "ModelInvalid: sample uid 7 references AUDI uid 8 but no such payload blob was staged"},
        {[](SampleSet& s) { s.model.samples[2].audi_uid = 2; },
         "ModelInvalid: payload ('AUDI', uid 2) referenced by more than one sample"},
        {[](SampleSet& s) { s.model.samples[0].audt_uid.reset(); },
         "ModelInvalid: staged payload ('AUDT', uid 3) is referenced by no sample"},
        {[](SampleSet& s) { s.model.summ.sample_rates.resize(65536); }, "SummTooLarge: SUMM payload is "},
        {[](SampleSet& s) { s.model.summ.thumbnail.pop_back(); },
         "ModelInvalid: SUMM thumbnail must be exactly 256 bytes (128 int8 min/max pairs); got 255"},
        {[](SampleSet& s) { s.addExtraChunk("DESC", {}, true); },
         "DirUidDuplicate: duplicate (type, uid) in DIRC: 'DESC' uid 0"},
    };
    const std::string path = scratchPath("never.qub");
    for (const auto& [edit, outcome] : cases) {
        // A fresh set for each case keeps the edits from adding up.
        SampleSet set = SampleSet::everything();
        edit(set);
        EXPECT_THAT(outcomeOf(set.writeTo(path)), StartsWith(outcome));
        EXPECT_FALSE(stdfs::exists(path));
    }
}

TEST(WritingASet, MetadataMayFillTheHeadRangeExactly)
{
    SampleSet set = SampleSet::everything();
    set.model.mtad.aux_text_7 = std::string(65200, 'x');
    const std::uint64_t length = valueOf(Qub6File::open(set.write())).findChunk(ChunkType::MTAD)->payload_length;

    // 92 bytes lie in front of the MTAD payload, so a payload of 65444 ends at 65536, where SUMM
    // then starts. The length is unsigned and must not exceed 65444 before this, or the difference
    // wraps. One more character ends the payload at 65537, which is refused.
    set.model.mtad.aux_text_7->append(65444 - length, 'x');
    EXPECT_EQ(valueOf(Qub6File::open(set.write())).findChunk(ChunkType::SUMM)->offset, 65536u);
    set.model.mtad.aux_text_7->push_back('x');
    EXPECT_THAT(outcomeOf(set.writeTo(scratchPath("large.qub"))),
                StartsWith("MtadTooLarge: superblock+MTAD end at byte 65537 "));
}

TEST_F(ReplacingASet, KeepsItsPermissionsItsLinkAndItsOpenReaders)
{
    stdfs::permissions(target, stdfs::perms{0640});
    stdfs::create_symlink(target, folder / "link.qub");
    // Opened before the write, so that it holds the old file. Its chunk is read after the target
    // has its new bytes, which works only if the old content outlives the replacement.
    const Qub6File reader = valueOf(Qub6File::open(target));

    valueOf(newSet.writeTo(folder / "link.qub"));
    EXPECT_EQ(readFile(target), newBytes);
    EXPECT_TRUE(stdfs::is_symlink(folder / "link.qub"));
    EXPECT_EQ(stdfs::status(target).permissions(), stdfs::perms{0640});
    EXPECT_EQ(outcomeOf(reader.readChunk(*reader.findChunk(ChunkType::AUDT, 3))), "ok");
    EXPECT_THAT(draftsIn(folder), ElementsAre());
}

TEST_F(ReplacingASet, ReachesItsOtherHardLinks)
{
    // Renaming a draft over the target would leave the twin with the old content. Both names show
    // the new bytes only when these are written into the existing file.
    stdfs::create_hard_link(target, folder / "twin.qub");
    valueOf(newSet.writeTo(target));
    EXPECT_EQ(readFile(folder / "twin.qub"), newBytes);
    EXPECT_THAT(draftsIn(folder), ElementsAre());
}

TEST_F(ReplacingASet, DraftsElsewhereWhenItsFolderTakesNoNewFile)
{
    // Permissions do not stop root, but a path with no room left for the draft's name stops anyone.
    std::string deep = folder;
    // Each turn adds 8 characters, so the loop ends at PATH_MAX - 12 to PATH_MAX - 5, and "/s"
    // still fits. Even a shortest draft name such as "/.bt6w-1-1.tmp" takes 14 and passes the
    // limit.
    while (deep.size() < PATH_MAX - 12)
        stdfs::create_directory(deep += "/ddddddd");
    writeFile(deep += "/s", oldBytes);

    valueOf(newSet.writeTo(deep));
    EXPECT_EQ(readFile(deep), newBytes);
    EXPECT_THAT(draftsIn(bt6::platform::temporaryFolder()), ElementsAre());
}

TEST_F(ReplacingASet, FailsWithoutTouchingIt)
{
    {
        // The limit lasts for this block only, so the failures below come from the folder and the
        // permissions. The target turns read-only last, since it must still be writable here.
        const FileSizeLimit fullDisk{1000};
        EXPECT_THAT(outcomeOf(newSet.writeTo(target)), StartsWith("WriteIo: short write to '"));
        EXPECT_THAT(outcomeOf(newSet.writeTo(folder / "new.qub")), StartsWith("WriteIo: short write to '"));
    }
    stdfs::create_directory(folder / "kit");
    EXPECT_EQ(outcomeOf(newSet.writeTo(folder / "kit")), "WriteIo: cannot replace '" + (folder / "kit").string() + "'");
    // A rename asks for write permission on the folder, not on the file it replaces, so this
    // refusal has to come from the writer itself.
    stdfs::permissions(target, stdfs::perms{0444});
    EXPECT_EQ(outcomeOf(newSet.writeTo(target)), "WriteIo: '" + target + "' is read-only");

    EXPECT_EQ(readFile(target), oldBytes);
    EXPECT_FALSE(stdfs::exists(folder / "new.qub"));
    EXPECT_THAT(draftsIn(folder), ElementsAre());
}

TEST_F(ReplacingASet, SurvivesAWriterKilledMidway)
{
    // Dies when the last payload is asked for, after the earlier ones were handed over. SIGKILL
    // cannot be caught, so no cleanup runs and the draft stays behind incomplete.
    const auto dieAtLastPayload = [&](std::size_t index, Bytes& scratch) {
        if (index + 1 == newSet.blobs.size())
            std::raise(SIGKILL);
        return fetchFrom(newSet.blobs)(index, scratch);
    };
    const auto killWhileWriting = [&](const std::string& path) {
        // The child leaves through _exit, so it neither goes on with the remaining tests nor
        // flushes output buffers copied from the parent. The parent waits for it before looking at
        // the folder.
        if (const pid_t child = fork(); child == 0)
            _exit(writeQub6File(path, newSet.model, payloadBlobRefs(newSet.blobs), dieAtLastPayload) ? 0 : 1);
        else
            waitpid(child, nullptr, 0);
    };

    killWhileWriting(target);
    EXPECT_EQ(readFile(target), oldBytes);
    ASSERT_EQ(draftsIn(folder).size(), 1u);
    EXPECT_FALSE(Qub6File::open(draftsIn(folder).front()));

    const auto brandNew = (folder / "new.qub").string();
    killWhileWriting(brandNew);
    EXPECT_FALSE(stdfs::exists(brandNew));
    // The second killed writer adds a draft of its own and leaves the first one alone.
    EXPECT_EQ(draftsIn(folder).size(), 2u);
}

TEST_F(ReplacingASet, KeepsTheDraftWhenCopyingInPlaceFails)
{
    // The second name forces the copy in place, the step that is to fail.
    stdfs::create_hard_link(target, folder / "twin.qub");
    // Declared outside the callback because the limit has to last until produceTarget copies the
    // draft, after the callback has returned.
    std::optional<FileSizeLimit> fullDisk;
    const auto outcome = outcomeOf(produceTarget(target, [&](Qub6Sink& sink) -> Result<Unit> {
        BT6_TRY(sink.append(newBytes));
        // The appended bytes are a whole set with its head, so the head given here is empty.
        BT6_TRY(sink.writeHead({}));
        fullDisk.emplace(1000);
        return Unit{};
    }));
    fullDisk.reset();

    // Asserted, because front() on an empty list is undefined.
    ASSERT_EQ(draftsIn(folder).size(), 1u);
    const std::string draft = draftsIn(folder).front();
    EXPECT_EQ(outcome, "WriteIo: short write to '" + target + "'; the complete set is kept at '" + draft + "'");
    EXPECT_EQ(readFile(draft), newBytes);
}

TEST_F(ReplacingASet, FollowsNoLinkPlantedUnderTheDraftsName)
{
    const std::string victim = writeFile(folder / "victim", hex("01 02 03"));
    // Takes the first 200 names this process could give a draft, such as ".bt6w-4321-1.tmp" for
    // process 4321. Writing through one of them would change the victim's three bytes.
    for (int n = 1; n <= 200; ++n)
        stdfs::create_symlink(victim,
                              folder / (".bt6w-" + std::to_string(getpid()) + "-" + std::to_string(n) + ".tmp"));

    valueOf(newSet.writeTo(target));
    EXPECT_EQ(readFile(target), newBytes);
    EXPECT_EQ(readFile(victim), hex("01 02 03"));
    // The planted links are all still there, and the writer's own draft is gone.
    EXPECT_EQ(draftsIn(folder).size(), 200u);
}

TEST(RewritingMetadata, KeepsAudioUnknownKeysAndUnknownChunksByteForByte)
{
    SampleSet set = SampleSet::everything();
    set.model.legacy_origin.reset();
    const std::string path = scratchPath("set.qub");
    // The flag comes from the write options, as the model has no legacy origin. The rewrites below
    // are not given it again, so they must take it over from the file.
    valueOf(writeQub6(path, set.model, set.blobs, {.legacyOrigin = true}));
    const Bytes original = readFile(path);

    Qub6Model model = valueOf(Qub6File::open(path)).model();
    // The longer name changes the size of the metadata. Putting the old name back must then give
    // the first file again, byte for byte.
    model.mtad.name = std::string(500, 'n');
    valueOf(rewriteQub6Metadata(path, {path, model}));
    model = valueOf(Qub6File::open(path)).model();
    EXPECT_EQ(model.mtad.name->size(), 500u);

    model.mtad.name = set.model.mtad.name;
    valueOf(rewriteQub6Metadata(path, {path, model}));
    EXPECT_EQ(readFile(path), original);
    EXPECT_EQ(valueOf(parseSuperblock(original)).flags, hasTailsFlag | legacyOriginFlag);
}

TEST(RewritingMetadata, RefusesToCopyDamagedAudio)
{
    const SampleSet set = SampleSet::everything();
    const std::string source = set.write();
    Bytes bytes = readFile(source);
    // Flips one bit inside the payload and leaves its stored checksum as it was, so the damage
    // shows only when the audio itself is read.
    bytes[valueOf(Qub6File::open(source)).findChunk(ChunkType::AUDT, 6)->payloadOffset() + 99] ^= 1;
    writeFile(source, bytes);

    EXPECT_THAT(outcomeOf(rewriteQub6Metadata(source + ".copy", {source, set.model})),
                StartsWith("ChunkCrcMismatch: "));
    // The copy has a path of its own, so a refusal must leave nothing there.
    EXPECT_FALSE(stdfs::exists(source + ".copy"));
}
