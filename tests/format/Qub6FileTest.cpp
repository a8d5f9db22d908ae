/*
 * Opens complete files through Qub6File, intact and damaged, and checks the model, the warnings,
 * the way the directory was found and the error text. The fixture writes one set, keeps its bytes
 * in memory and lets a test edit them; open() writes them back to the same path first. Damage
 * stays in the bytes for the rest of a test, so later steps add to earlier ones. The recovery
 * tests rely on this to close off one way to the directory after another.
 */
#include "format/Qub6File.h"
#include "core/bytes/Crc32c.h"
#include "format/SampleSet.h"

#include <gmock/gmock.h>

#include <filesystem>

using namespace bt6::fmt;
using namespace bt6::test;
using testing::ElementsAre;
using testing::StartsWith;
using enum ChunkType;

namespace {

class OpeningASet : public testing::Test {
protected:
    // Starts from the superblock as first written, so a second call drops the changes of the
    // first. It encodes the whole superblock anew, which keeps its checksum valid and lets the
    // reader get as far as the changed field.
    void changeSuperblock(const std::function<void(Superblock&)>& change)
    {
        Superblock changed = superblock;
        change(changed);
        std::ranges::copy(encodeSuperblock(changed), bytes.begin());
    }

    // Flips a bit in the last byte before the 4-byte checksum and recomputes that checksum. The
    // directory then looks sound by itself, and the dir_hash in the superblock is what gives it
    // away. The position comes from the intact superblock, even if the one in the bytes was
    // changed.
    void damageDirectoryKeepingItsChecksum()
    {
        const std::size_t covered = superblock.dir_length - 4;
        bytes[superblock.dir_offset + covered - 1] ^= 1;
        writeLE<std::uint32_t>(&bytes[superblock.dir_offset + covered],
                               crc32c::of(ByteSpan{bytes}.subspan(superblock.dir_offset, covered)));
    }

    Result<Qub6File> open(const Qub6ReaderPolicy& policy = {})
    {
        return Qub6File::open(writeFile(path, bytes), policy);
    }

    // Reads every blob back as well, so a recovered directory must point at the right chunks and
    // not just give the same model.
    void expectIntact(const Qub6File& file) const
    {
        EXPECT_EQ(file.model(), intactModel);
        for (const PayloadBlob& blob : set.blobs)
            EXPECT_EQ(valueOf(file.readChunk(*file.findChunk(blob.type, blob.uid))), blob.bytes);
    }

    // Each of these members is built from the ones above it, so their order matters. The model and
    // the bytes are taken before a test can overwrite the file.
    const SampleSet set = SampleSet::everything();
    const std::string path = set.write();
    const Qub6Model intactModel = valueOf(Qub6File::open(path)).model();
    Bytes bytes = readFile(path);
    const Superblock superblock = valueOf(parseSuperblock(bytes));
};

} // namespace

TEST_F(OpeningASet, GivesBackWhatWasWritten)
{
    const Qub6File file = valueOf(open());
    Qub6Model expected = set.model;
    // The writer fills in these three fields, so the set in memory does not have them yet. They
    // are derived from where AUDI uid 2 starts and how long the SMPL and PEAK payloads are.
    expected.mtad.head_bytes = file.findChunk(AUDI, 2)->offset;
    expected.summ.smpl_bytes = file.findChunk(SMPL)->payload_length;
    expected.summ.peak_bytes = file.findChunk(PEAK)->payload_length;
    EXPECT_EQ(file.model(), expected);
    expectIntact(file);
    // Uid 3 exists as an AUDT chunk; the lookup must match type and uid together.
    EXPECT_EQ(file.findChunk(AUDI, 3), nullptr);
    EXPECT_EQ(file.provenance().badge, "USER");
    EXPECT_THAT(file.warnings(), ElementsAre());
}

TEST_F(OpeningASet, NeedsNoFooter)
{
    // The last byte of the file belongs to the footer magic.
    bytes.back() = 0;
    const Qub6File file = valueOf(open());
    EXPECT_EQ(file.directorySource(), DirectorySource::SuperblockPointer);
    EXPECT_THAT(file.warnings(), ElementsAre("footer damaged: footer magic mismatch"));
}

TEST_F(OpeningASet, RecoversThroughTheFooterThenByScanning)
{
    // The pointer now leads to MTAD, the first chunk, while the footer still has the right offset.
    changeSuperblock([](Superblock& s) { s.dir_offset = superblockBytes; });
    const Qub6File viaFooter = valueOf(open());
    EXPECT_EQ(viaFooter.directorySource(), DirectorySource::FooterPointer);
    EXPECT_THAT(viaFooter.warnings(), ElementsAre("footer disagrees with the superblock (recovery candidates differ)",
                                                  "directory recovered through the footer pointer"));
    expectIntact(viaFooter);

    // With the footer gone too, the scan is the way that is left.
    bytes.back() = 0;
    const Qub6File viaScan = valueOf(open());
    EXPECT_EQ(viaScan.directorySource(), DirectorySource::LinearScan);
    EXPECT_EQ(viaScan.warnings().back(), "directory rebuilt by linear scan");
    expectIntact(viaScan);
    // The scan budget is one byte smaller than the file, so recovery stops with a policy error.
    EXPECT_THAT(outcomeOf(open({.maxRecoveryScanBytes = bytes.size() - 1})), StartsWith("RecoveryPolicyBytes: "));
}

TEST_F(OpeningASet, RebuildsADirectoryThatIsNotTheOneVouchedFor)
{
    damageDirectoryKeepingItsChecksum();
    const Qub6File file = valueOf(open());
    EXPECT_EQ(file.directorySource(), DirectorySource::LinearScan);
    expectIntact(file);
}

TEST_F(OpeningASet, ReportsTheMostTellingErrorWhenNothingRecoversIt)
{
    bytes[100] ^= 1; // Stops the scan.
    // Now the superblock pointer fails by its length, and the footer leads to a directory with the
    // wrong hash. Finding a directory that does not match says more than a bad pointer, so the
    // hash error is the one reported.
    changeSuperblock([](Superblock& s) { s.dir_length = 28; });
    damageDirectoryKeepingItsChecksum();
    EXPECT_EQ(outcomeOf(open()), "DirHashMismatch: located DIRC does not hash to the superblock dir_hash");

    // Without the footer no directory is found at all, and the message carries the failure of the
    // superblock pointer.
    bytes.back() = 0;
    EXPECT_EQ(outcomeOf(open()),
              "DirectoryUnrecoverable: directory unrecoverable (superblock pointer, footer pointer and "
              "linear scan all failed): directory pointer declares only 28 bytes");
}

TEST_F(OpeningASet, RefusesABadSuperblock)
{
    // Each step adds damage that is checked before the damage already there: flags come last, then
    // going back checksum, version, magic and file size. The earlier faults stay in place, so
    // every message also proves that order.
    changeSuperblock([](Superblock& s) { s.flags |= 0x10; });
    EXPECT_EQ(outcomeOf(open()), "UnknownSuperblockFlag: superblock carries unknown flag bits 0x10");
    bytes[20] ^= 1;
    EXPECT_EQ(outcomeOf(open()), "BadSuperblockCrc: superblock crc32c mismatch over bytes [0,60)");
    bytes[8] = 2;
    EXPECT_EQ(outcomeOf(open()), "BadMagic: unsupported format_major 2 (this reader supports 1)");
    bytes[0] = 'q';
    EXPECT_EQ(outcomeOf(open()), "BadMagic: not a qub 6 file (magic mismatch at offset 0)");
    bytes.resize(95);
    EXPECT_EQ(outcomeOf(open()), "BadMagic: file is 95 bytes — smaller than superblock+footer (96)");
    EXPECT_EQ(outcomeOf(Qub6File::open(path + "x")), "ReadIo: cannot open '" + path + "x' for reading");
}

TEST_F(OpeningASet, KeepsToThePolicy)
{
    // The set has 12 chunks in its directory, one more than allowed here.
    EXPECT_EQ(outcomeOf(open({.maxDirectoryEntries = 11})),
              "DirPolicyEntries: this file declares 12 directory entries; the current limit is 11");
    EXPECT_THAT(outcomeOf(open({.maxDirectoryBytes = 100})), StartsWith("DirPolicyBytes: "));
    EXPECT_THAT(outcomeOf(open({.maxMetadataBytes = 300})), StartsWith("MetadataPolicyBytes: "));

    // The chunk limit does not keep the file from opening; it takes effect when a larger chunk is
    // read whole.
    const Qub6File file = valueOf(open({.maxMetadataBytes = 1500, .maxChunkReadBytes = 1000}));
    EXPECT_EQ(outcomeOf(file.readChunk(*file.findChunk(AUDI, 8))),
              "ChunkReadPolicyBytes: whole-chunk read requires 4892 bytes; the current limit is 1000 bytes");
}

TEST_F(OpeningASet, RefusesAWellFramedFileThatBreaksARule)
{
    // The two size cases go one byte over: 64 bytes of superblock plus 28 of framing plus 65445
    // make 65537. Removing PEAK moves the audio forward while MTAD keeps the old head_bytes. Uid 9
    // equals next_uid, so it is the first one not yet given out.
    const std::pair<void (*)(SetImage&), const char*> cases[] = {
        {[](SetImage& i) { i.remove(MTAD); }, "ModelInvalid: MTAD chunk missing"},
        {[](SetImage& i) { i.remove(SMPL); }, "ModelInvalid: SMPL chunk missing"},
        {[](SetImage& i) { std::swap(i.chunks[0], i.chunks[1]); }, "ModelInvalid: MTAD must be the first chunk"},
        {[](SetImage& i) { i.remove(PEAK); }, "ModelInvalid: MTAD.head_bytes "},
        {[](SetImage& i) { i.remove(AUDT); },
         "ModelInvalid: sample uid 1 references AUDT uid 3 but the directory has no such chunk"},
        {[](SetImage& i) {
             i.chunks.push_back({AUDT, 1, 9});
         },
         "UidLaw: chunk 'AUDT' uid 9 >= MTAD.next_uid 9"},
        {[](SetImage& i) { i.chunks.back().flags = 1; },
         "UnknownCriticalChunk: unknown chunk 'zzzz' has CRITICAL set (PNG rule: hard reject)"},
        {[](SetImage& i) { i.chunk(MTAD).payload.resize(65445); },
         "MtadTooLarge: superblock+MTAD end at byte 65537 — past"},
        {[](SetImage& i) { i.chunk(SUMM).payload.resize(65537); },
         "SummTooLarge: SUMM payload is 65537 bytes; the hard cap is 65536"},
    };
    for (const auto& [edit, outcome] : cases) {
        SetImage image = SetImage::load(path);
        edit(image);
        EXPECT_THAT(outcomeOf(Qub6File::open(image.save(scratchPath("forged.qub")))), StartsWith(outcome));
    }
}

TEST_F(OpeningASet, VerifiesAChunkOnlyWhenItIsReadWhole)
{
    // Copies the entry, because the file it comes from is a temporary.
    const ChunkRef chunk = *valueOf(open()).findChunk(AUDT, 6);
    // Byte 70 lies behind the 64-byte payload head, in the audio. Opening succeeds regardless,
    // since audio is not checked until it is read.
    bytes[chunk.payloadOffset() + 70] ^= 1;
    EXPECT_EQ(outcomeOf(valueOf(open()).readChunk(chunk)),
              "ChunkCrcMismatch: chunk 'AUDT' uid 6 fails its crc32c trailer");

    // The checksum covers the chunk's header and payload but not its own 4 bytes. Once it is made
    // to fit again, the content hash in the directory still catches the change.
    const ByteSpan covered = ByteSpan{bytes}.subspan(chunk.offset, chunk.span() - 4);
    writeLE<std::uint32_t>(&bytes[chunk.offset + covered.size()], crc32c::of(covered));
    const Qub6File file = valueOf(open());
    EXPECT_EQ(outcomeOf(file.readChunk(chunk)),
              "ChunkHashMismatch: chunk 'AUDT' uid 6 fails its DIRC BLAKE2b-128 content hash");

    // A payload range opens without verifying the hash, so it works on the chunk that readChunk
    // just refused. Near the end it returns the 4 bytes left, and 0 at the end.
    const PayloadRange range = valueOf(file.openChunkPayload(chunk));
    Bytes some(10);
    EXPECT_EQ(valueOf(range.readAt(range.length - 4, some)), 4u);
    EXPECT_EQ(valueOf(range.readAt(range.length, some)), 0u);
    // Leaves 5 payload bytes on disk under a range that is already open. Asking for 10 must now
    // fail, since the range still expects them; a short count is for its real end.
    std::filesystem::resize_file(path, range.start + 5);
    EXPECT_EQ(outcomeOf(range.readAt(0, some)),
              "ChunkTruncated: payload read came up short — the file shrank under us");
}
