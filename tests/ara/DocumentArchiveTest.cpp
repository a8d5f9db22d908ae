/*
 * Checks the byte format of the document archive, of the object container that can fill its blob,
 * and of the clip list signature. Round trips show that written data reads back unchanged. The
 * refusal tests build damaged bytes by hand and compare the exact error message. An archive is a
 * 12-byte header with magic, version and checksum, followed by the payload. Because the checksum
 * covers the payload and is tested before its structure, a structural case needs a payload with a
 * correct checksum to reach the check it is meant for.
 */
#include "ara/archive/DocumentArchive.h"

#include "core/bytes/Crc32c.h"

#include <gmock/gmock.h>

namespace bt6::ara {
namespace {

using fmt::Bytes;

Bytes bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

DocumentArchive twoTracks()
{
    // Includes the awkward values that must survive a round trip: an empty id between two others,
    // an empty name and the special order of a pending track.
    return {.blob = bytesOf("map block"),
            .tracks = {{.name = "Kick", .order = 3, .ids = {"mod-a", "", "mod-b"}, .state = bytesOf("kick state")},
                       {.name = "", .order = pendingTrackOrder, .ids = {"mod-c"}, .state = bytesOf("snare state")}}};
}

/// The checksum of a payload that a test has changed, so that the reader goes on to its structural checks.
Bytes resealed(Bytes archive)
{
    // The checksum stands at byte 8 and covers what follows from byte 12 on, so the archive must
    // have at least its 12 header bytes. The parameter is a copy, and the caller's bytes stay as
    // they were.
    fmt::writeLE<std::uint32_t>(archive.data() + 8, fmt::crc32c::of(fmt::ByteSpan(archive).subspan(12)));
    return archive;
}

/// An archive whose payload is given as it stands.
Bytes archiveWithPayload(std::uint32_t version, const Bytes& payload)
{
    Bytes archive = bytesOf("BT6A");
    fmt::putU32LE(archive, version);
    fmt::putU32LE(archive, fmt::crc32c::of(payload));
    fmt::putBytes(archive, payload);
    return archive;
}

std::string messageOf(const Bytes& archive)
{
    return readDocumentArchive(archive).message;
}

TEST(DocumentArchive, AnEmptyArchiveIsTwentyFourBytesAndReadsBackEmpty)
{
    const auto bytes = writeDocumentArchive({});
    Bytes expected = bytesOf("BT6A");
    fmt::putU32LE(expected, 2);
    // The payload of an empty archive is an 8-byte blob length and a 4-byte track count, both
    // zero. With the 12 header bytes that makes 24.
    fmt::putU32LE(expected, fmt::crc32c::of(Bytes(12, 0)));
    fmt::putZeros(expected, 12);
    EXPECT_EQ(bytes, expected);

    const auto read = readDocumentArchive(bytes);
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_TRUE(read.blob.empty());
    EXPECT_TRUE(read.tracks.empty());
}

TEST(DocumentArchive, TracksAndBlobReadBackAsWritten)
{
    const auto archive = twoTracks();
    const auto read = readDocumentArchive(writeDocumentArchive(archive));
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(read.errorKind, ArchiveError::None);
    EXPECT_EQ(read.blob, archive.blob);
    EXPECT_EQ(read.tracks, archive.tracks);
}

TEST(DocumentArchive, AFirstVersionArchiveHoldsOnlyItsBlob)
{
    Bytes payload;
    fmt::putU64LE(payload, 3);
    fmt::putText(payload, "abc");
    const auto read = readDocumentArchive(archiveWithPayload(1, payload));
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(read.blob, bytesOf("abc"));
    EXPECT_TRUE(read.tracks.empty());

    // Version 1 has no track count, so a byte after the blob is an error and not the start of a
    // count.
    payload.push_back(0);
    EXPECT_EQ(messageOf(archiveWithPayload(1, payload)), "trailing bytes after the last record");
}

TEST(DocumentArchive, RefusesHeadersWithTheirKindAndMessage)
{
    const auto good = writeDocumentArchive(twoTracks());
    struct Case {
        Bytes bytes;
        ArchiveError kind;
        std::string message;
    };
    auto wrongMagic = good;
    wrongMagic[3] = 'B';
    const auto withVersion = [&](std::uint32_t version) {
        auto bytes = good;
        // The checksum does not cover the version, so there is no need to seal the archive again.
        fmt::writeLE<std::uint32_t>(bytes.data() + 4, version);
        return bytes;
    };
    auto badCrc = good;
    // Byte 9 is part of the stored checksum, so here the payload is intact and the expected value
    // is wrong.
    badCrc[9] ^= 0x40;
    // The 11 zero bytes have a wrong magic too, yet the short header is what gets reported, so the
    // length is checked first.
    const std::vector<Case> cases{
        {Bytes(good.begin(), good.begin() + 11), ArchiveError::ShortHeader, "archive shorter than its header"},
        {Bytes(11, 0), ArchiveError::ShortHeader, "archive shorter than its header"},
        {wrongMagic, ArchiveError::WrongMagic, "not a BT6A archive"},
        {withVersion(0), ArchiveError::Version, "BT6A version 0"},
        {withVersion(3), ArchiveError::Version, "BT6A version 3"},
        {withVersion(0xFFFFFFFF), ArchiveError::Version, "BT6A version 4294967295"},
        {badCrc, ArchiveError::Checksum, "archive payload CRC mismatch"},
    };
    for (const auto& each : cases) {
        const auto read = readDocumentArchive(each.bytes);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.errorKind, each.kind) << each.message;
        EXPECT_EQ(read.message, each.message);
    }
}

TEST(DocumentArchive, AnyFlippedOrCutByteIsRefusedAndHandsOutNothing)
{
    const auto good = writeDocumentArchive(twoTracks());
    for (std::size_t at = 0; at < good.size(); ++at) {
        auto flipped = good;
        // Flipping the lowest bit turns version 2 into 3, which is refused, and not into the
        // accepted version 1.
        flipped[at] ^= 0x01;
        const auto read = readDocumentArchive(flipped);
        EXPECT_FALSE(read.ok) << at;
        EXPECT_TRUE(read.blob.empty() && read.tracks.empty()) << at;
        if (at >= 12) {
            EXPECT_EQ(read.message, "archive payload CRC mismatch") << at;
        }
    }
    // Takes each proper prefix, from no bytes at all up to one byte less than the whole archive.
    for (std::size_t size = 0; size < good.size(); ++size) {
        const auto read = readDocumentArchive(fmt::ByteSpan(good).first(size));
        EXPECT_FALSE(read.ok) << size;
        EXPECT_TRUE(read.blob.empty() && read.tracks.empty()) << size;
    }
}

/// A version-2 payload: the blob, the track count and what follows as given.
Bytes payloadWithTracks(std::uint32_t trackCount, const Bytes& tracks)
{
    Bytes payload;
    // The blob length is 0, so the track count follows at once.
    fmt::putU64LE(payload, 0);
    fmt::putU32LE(payload, trackCount);
    fmt::putBytes(payload, tracks);
    return payload;
}

// The stated length and the number of bytes present are separate, so a test can make a field
// promise more than it holds.
Bytes stringField(std::uint32_t length, std::size_t present)
{
    Bytes field;
    fmt::putU32LE(field, length);
    fmt::putZeros(field, present);
    return field;
}

// One track whose parts are all present: name, order, ids and an empty state. For example,
// trackWith(2, 1, 3) is 6 bytes of name field, 8 of order, 4 of id count, 7 of id field and 8 of
// state length, 33 in all.
Bytes trackWith(std::uint32_t nameLength, std::uint32_t idCount, std::uint32_t idLength = 0)
{
    Bytes track = stringField(nameLength, nameLength);
    fmt::putI64LE(track, 7);
    fmt::putU32LE(track, idCount);
    for (std::uint32_t i = 0; i < idCount && idLength > 0; ++i)
        fmt::putBytes(track, stringField(idLength, idLength));
    // An id of length 0 is just its 4-byte length, so all of them can be written as one run of
    // zeros.
    if (idLength == 0)
        fmt::putZeros(track, std::size_t{4} * idCount);
    fmt::putU64LE(track, 0);
    return track;
}

TEST(DocumentArchive, StructuralLimitsAcceptTheirBoundAndRefuseOneMore)
{
    const auto read = [](std::uint32_t count, const Bytes& tracks) {
        return readDocumentArchive(archiveWithPayload(2, payloadWithTracks(count, tracks)));
    };
    Bytes fourThousand;
    for (int i = 0; i < 4096; ++i)
        fmt::putBytes(fourThousand, trackWith(0, 0));
    EXPECT_TRUE(read(4096, fourThousand).ok);
    // The bytes hold 4096 tracks, but the message is about the count, so the limit is checked
    // before any missing track is noticed.
    EXPECT_EQ(read(4097, fourThousand).message, "track count out of range");

    EXPECT_TRUE(read(1, trackWith(0, 65536)).ok);
    EXPECT_EQ(read(1, trackWith(0, 65537)).message, "track id count out of range");

    EXPECT_TRUE(read(1, trackWith(65536, 0)).ok);
    // All 65537 name bytes are there. The refusal comes from the limit, although the message is
    // the same as for a name cut short.
    EXPECT_EQ(read(1, trackWith(65537, 0)).message, "track name");
}

TEST(DocumentArchive, EveryShortFieldNamesItself)
{
    const auto messageFor = [](const Bytes& payload) {
        return readDocumentArchive(archiveWithPayload(2, payload)).message;
    };
    Bytes shortBlob(7, 0);
    EXPECT_EQ(messageFor(shortBlob), "blob length");
    Bytes longBlob;
    fmt::putU64LE(longBlob, 5);
    fmt::putZeros(longBlob, 4);
    EXPECT_EQ(messageFor(longBlob), "blob exceeds the archive");
    Bytes noCount;
    fmt::putU64LE(noCount, 0);
    EXPECT_EQ(messageFor(noCount), "track count");

    // The fields of this track end at bytes 6, 14, 18, 25 and 33. A cut at 8 therefore falls in
    // the order, 16 in the id count, 20 in the length of the id, 24 in its text and 29 in the
    // state length.
    const auto track = trackWith(2, 1, 3);
    // Cut the only track at each field: name length, name, order, id count, id, state length.
    const std::vector<std::pair<std::size_t, std::string>> cuts{
        {2, "track name"},  {5, "track name"},          {8, "track order"},       {16, "track id count"},
        {20, "track id"},   {24, "track id"},           {29, "track state length"}};
    for (const auto& [size, message] : cuts)
        EXPECT_EQ(messageFor(payloadWithTracks(1, Bytes(track.begin(), track.begin() + static_cast<long>(size)))),
                  message)
            << size;

    auto promising = track;
    // The last 8 bytes are the state length. It now promises one byte where none follows.
    fmt::writeLE<std::uint64_t>(promising.data() + promising.size() - 8, 1);
    EXPECT_EQ(messageFor(payloadWithTracks(1, promising)), "track state exceeds the archive");
    // A length that promises one to four bytes more than there are reads nothing beyond the end.
    for (std::uint32_t more = 1; more <= 4; ++more)
        EXPECT_EQ(messageFor(payloadWithTracks(1, stringField(more + 2, 2))), "track name") << more;

    auto trailing = payloadWithTracks(1, track);
    trailing.push_back(0);
    EXPECT_EQ(messageFor(trailing), "trailing bytes after the last record");
}

TEST(DocumentArchive, ChangedPayloadsPassTheChecksumOnlyWhenResealed)
{
    auto archive = writeDocumentArchive(twoTracks());
    // The added byte is part of the payload and spoils the checksum first. It shows up as a
    // trailing byte once the checksum has been made to fit.
    archive.push_back(0);
    EXPECT_EQ(messageOf(archive), "archive payload CRC mismatch");
    EXPECT_EQ(messageOf(resealed(archive)), "trailing bytes after the last record");
}

std::vector<ObjectRecord> twoObjects()
{
    // The second record leaves out its signature and has an empty state, so the round trip covers
    // defaults as well.
    return {{.name = "Kick",
             .order = 1,
             .signature = clipListSignature({"mod-a", "mod-b"}),
             .clipIds = {"mod-a", "mod-b"},
             .sourceIds = {"src-a", "src-b"},
             .state = bytesOf("kick")},
            {.name = "Snare", .order = 2, .clipIds = {"mod-c"}, .sourceIds = {"src-c"}, .state = {}}};
}

TEST(ObjectContainer, RecordsReadBackInFileOrder)
{
    const auto records = twoObjects();
    const auto read = readObjectContainer(writeObjectContainer(records));
    ASSERT_TRUE(read.present && read.ok) << read.message;
    EXPECT_EQ(read.records, records);
}

TEST(ObjectContainer, ShortSourceListsReadBackWithOneSourcePerClip)
{
    auto records = twoObjects();
    // Two clips but one source. The missing source reads back as an empty string, which keeps clip
    // and source lists the same length.
    records[0].sourceIds = {"src-a"};
    const auto read = readObjectContainer(writeObjectContainer(records));
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_THAT(read.records[0].sourceIds, testing::ElementsAre("src-a", ""));
}

TEST(ObjectContainer, OtherBytesAreNoContainerAndNoFailure)
{
    // A blob may be a plain map block, so bytes without the container's magic are not an error. A
    // caller has to look at present before it takes a false ok for a failure.
    for (const auto& bytes : {Bytes{}, bytesOf("BT6"), bytesOf("BT6Qxxxxxxxxxxxx"), bytesOf("BT6S")}) {
        const auto read = readObjectContainer(bytes);
        EXPECT_FALSE(read.present);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.errorKind, ContainerError::None);
        EXPECT_EQ(read.message, "");
    }
}

TEST(ObjectContainer, RefusesWithItsKindAndMessage)
{
    const auto good = writeObjectContainer(twoObjects());
    const auto header = [](std::uint32_t version, std::uint32_t count) {
        Bytes bytes = bytesOf("BT6P");
        fmt::putU32LE(bytes, version);
        fmt::putU32LE(bytes, count);
        return bytes;
    };
    // The fields of this record end at bytes 5 for the name, 21 for order and signature, 25 for
    // the clip count, 30 for the clip id, 35 for its source and 43 for the state length. The cuts
    // at 27 and 32 hit the clip id and its source, and both are reported as the clip.
    Bytes record = stringField(1, 1);
    fmt::putZeros(record, 16);
    fmt::putU32LE(record, 1);
    fmt::putBytes(record, stringField(1, 1));
    fmt::putBytes(record, stringField(1, 1));
    fmt::putU64LE(record, 0);
    const auto withRecord = [&](std::size_t size) {
        auto bytes = header(1, 1);
        fmt::putBytes(bytes, fmt::ByteSpan(record).first(size));
        return bytes;
    };
    auto promising = withRecord(record.size());
    fmt::writeLE<std::uint64_t>(promising.data() + promising.size() - 8, 1);
    auto trailing = good;
    trailing.push_back(0);

    struct Case {
        Bytes bytes;
        ContainerError kind;
        std::string message;
    };
    const std::vector<Case> cases{
        {Bytes(good.begin(), good.begin() + 8), ContainerError::Structure, "object container header"},
        {header(2, 0), ContainerError::Version, "object container version"},
        {header(1, 4097), ContainerError::Structure, "object record count out of range"},
        {withRecord(3), ContainerError::Structure, "object record name"},
        {withRecord(20), ContainerError::Structure, "object record order"},
        {withRecord(27), ContainerError::Structure, "object record clip"},
        {withRecord(32), ContainerError::Structure, "object record clip"},
        {withRecord(record.size() - 1), ContainerError::Structure, "object record state length"},
        {promising, ContainerError::Structure, "object record state exceeds the container"},
        {trailing, ContainerError::TrailingBytes, "trailing bytes after the last object record"},
    };
    for (const auto& each : cases) {
        const auto read = readObjectContainer(each.bytes);
        // The magic was recognised in each of these cases, so the container counts as present
        // although it cannot be read.
        EXPECT_TRUE(read.present) << each.message;
        EXPECT_FALSE(read.ok) << each.message;
        EXPECT_EQ(read.errorKind, each.kind) << each.message;
        EXPECT_EQ(read.message, each.message);
        EXPECT_TRUE(read.records.empty());
    }

    auto manyClips = header(1, 1);
    fmt::putBytes(manyClips, stringField(0, 0));
    fmt::putZeros(manyClips, 16);
    // No clip follows this count, so the message shows that the limit is checked before the clips
    // are read.
    fmt::putU32LE(manyClips, 65537);
    EXPECT_EQ(readObjectContainer(manyClips).message, "object record clip count out of range");
    EXPECT_TRUE(readObjectContainer(header(1, 0)).ok);
}

TEST(ClipListSignature, FollowsItsSeedAndMarksEveryId)
{
    constexpr std::uint64_t seed = 0x14650FB0739D0383, prime = 0x100000001B3;
    EXPECT_EQ(clipListSignature({}), seed);
    // An empty id still adds its closing 0xFF step, which makes a list with one empty id differ
    // from an empty list.
    EXPECT_EQ(clipListSignature({""}), (seed ^ 0xFF) * prime);
    std::uint64_t expected = seed;
    // Looping over a string instead of the literal leaves out the terminating zero. The cast keeps
    // a byte above 0x7F from being sign-extended into the upper bits.
    for (const char byte : std::string("ab"))
        expected = (expected ^ static_cast<std::uint8_t>(byte)) * prime;
    expected = (expected ^ 0xFF) * prime;
    EXPECT_EQ(clipListSignature({"ab"}), expected);
    // The id boundaries count: the same bytes split otherwise sign otherwise.
    EXPECT_NE(clipListSignature({"ab", "c"}), clipListSignature({"a", "bc"}));
}

} // namespace
} // namespace bt6::ara
