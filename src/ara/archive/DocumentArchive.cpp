/*
 * Writes and reads two formats: the archive, whose payload is covered by a checksum, and the
 * object container, which can travel as the archive's blob. The readers check the header first,
 * then pull the fields through an ArchiveCursor that moves only when a field fits. The first
 * failure ends the read with an error kind and a message, and what was read so far is dropped.
 * Nothing in the bytes names a field, so writer and reader must keep the same field order.
 */
#include "ara/archive/DocumentArchive.h"

#include "core/bytes/Crc32c.h"
#include "core/bytes/Fnv1a.h"

#include <algorithm>
#include <optional>

namespace bt6::ara {

namespace {

constexpr std::uint32_t archiveVersion = 2;
constexpr std::uint32_t firstArchiveVersion = 1;
constexpr std::uint32_t containerVersion = 1;
constexpr std::size_t archiveHeaderBytes = 12;
constexpr std::size_t containerHeaderBytes = 12;
constexpr std::size_t payloadReserve = 64;
// A record with empty strings and no ids: what a count can promise at most, held against the bytes there are.
constexpr std::size_t smallestTrackBytes = 4 + 8 + 4 + 8;
// Name length 4, order 8, signature 8, clip count 4 and state length 8 make 32 bytes.
constexpr std::size_t smallestObjectBytes = 4 + 8 + 8 + 4 + 8;

using SignatureHash = core::Fnv1a<std::uint64_t, 0x14650FB0739D0383, 0x100000001B3>;
// Closes each id in the hash, so that the lists "ab", "c" and "a", "bc" do not feed it the same
// bytes. UTF-8 text never contains this byte.
constexpr std::uint8_t idTerminator = 0xFF;

bool startsWith(fmt::ByteSpan bytes, std::string_view magic) noexcept
{
    return bytes.size() >= magic.size() && fmt::asText(bytes.first(magic.size())) == magic;
}

void putString(fmt::Bytes& out, std::string_view text)
{
    fmt::putU32LE(out, static_cast<std::uint32_t>(text.size()));
    fmt::putText(out, text);
}

// The length is 64 bits wide here, unlike the 32 bits of a string.
void putState(fmt::Bytes& out, const fmt::Bytes& state)
{
    fmt::putU64LE(out, state.size());
    fmt::putBytes(out, state);
}

std::uint32_t payloadChecksum(fmt::ByteSpan payload) noexcept
{
    return fmt::crc32c::of(payload);
}

// The messages are copied rather than moved in: GCC 12 misreads a moved short string as written out of bounds.
ArchiveReadResult refused(ArchiveError kind, std::string_view message)
{
    ArchiveReadResult result;
    result.errorKind = kind;
    result.message.assign(message.data(), message.size());
    return result;
}

// Used only after the magic has matched, hence `present`. The restore planner tells a damaged
// container from a blob of another kind by `present` without `ok`.
ContainerReadResult containerRefused(ContainerError kind, std::string_view message)
{
    ContainerReadResult result;
    result.present = true;
    result.errorKind = kind;
    result.message.assign(message.data(), message.size());
    return result;
}

/// One track record, or the message of the first field that does not fit.
std::optional<std::string_view> readTrack(ArchiveCursor& cursor, TrackRecord& track)
{
    if (!cursor.string(track.name))
        return "track name";
    if (!cursor.i64(track.order))
        return "track order";
    std::uint32_t idCount = 0;
    if (!cursor.u32(idCount))
        return "track id count";
    if (idCount > maxIdCount)
        return "track id count out of range";
    // Every id takes at least its length field, so what remains bounds what is made before the ids are read.
    track.ids.reserve(std::min<std::size_t>(idCount, cursor.remaining() / 4));
    for (std::uint32_t i = 0; i < idCount; ++i)
        if (!cursor.string(track.ids.emplace_back()))
            return "track id";
    std::uint64_t stateBytes = 0;
    if (!cursor.u64(stateBytes))
        return "track state length";
    if (!cursor.bytes(stateBytes, track.state))
        return "track state exceeds the archive";
    return std::nullopt;
}

std::optional<std::string_view> readObject(ArchiveCursor& cursor, ObjectRecord& record)
{
    if (!cursor.string(record.name))
        return "object record name";
    // Order 8, signature 8 and clip count 4 are tested as one, so the three reads below cannot
    // fail and their results are dropped.
    if (!cursor.has(20))
        return "object record order";
    std::uint32_t clipCount = 0;
    (void)cursor.i64(record.order);
    (void)cursor.u64(record.signature);
    (void)cursor.u32(clipCount);
    if (clipCount > maxIdCount)
        return "object record clip count out of range";
    // A clip takes at least two length fields of 4 bytes each, so 80 remaining bytes reserve room
    // for 10 clips at most, whatever the count says.
    record.clipIds.reserve(std::min<std::size_t>(clipCount, cursor.remaining() / 8));
    record.sourceIds.reserve(record.clipIds.capacity());
    // Clip id and source id alternate in the bytes, so both lists have the same length after a
    // successful read.
    for (std::uint32_t i = 0; i < clipCount; ++i)
        if (!cursor.string(record.clipIds.emplace_back()) || !cursor.string(record.sourceIds.emplace_back()))
            return "object record clip";
    std::uint64_t stateBytes = 0;
    if (!cursor.u64(stateBytes))
        return "object record state length";
    if (!cursor.bytes(stateBytes, record.state))
        return "object record state exceeds the container";
    return std::nullopt;
}

} // namespace

bool ArchiveCursor::u32(std::uint32_t& value) noexcept
{
    if (!has(4))
        return false;
    value = fmt::readU32(view.data() + pos);
    pos += 4;
    return true;
}

bool ArchiveCursor::u64(std::uint64_t& value) noexcept
{
    if (!has(8))
        return false;
    value = fmt::readU64(view.data() + pos);
    pos += 8;
    return true;
}

bool ArchiveCursor::i64(std::int64_t& value) noexcept
{
    if (!has(8))
        return false;
    value = fmt::readLE<std::int64_t>(view.data() + pos);
    pos += 8;
    return true;
}

bool ArchiveCursor::string(std::string& text)
{
    if (!has(4))
        return false;
    const std::uint32_t length = fmt::readU32(view.data() + pos);
    // The text must fit together with its length field before anything moves. On failure the
    // cursor still stands at the length, and `text` is untouched.
    if (length > maxStringBytes || !has(std::uint64_t{4} + length))
        return false;
    text.assign(reinterpret_cast<const char*>(view.data() + pos + 4), length);
    pos += 4 + length;
    return true;
}

bool ArchiveCursor::bytes(std::uint64_t count, fmt::Bytes& out)
{
    // Once this holds, the count is no larger than the view, so neither the casts nor `pos +
    // count` below can overflow. A count of 0 succeeds and empties `out`.
    if (!has(count))
        return false;
    out.assign(view.begin() + static_cast<std::ptrdiff_t>(pos), view.begin() + static_cast<std::ptrdiff_t>(pos + count));
    pos += count;
    return true;
}

fmt::Bytes writeDocumentArchive(const DocumentArchive& archive)
{
    fmt::Bytes payload;
    // Only a starting capacity; the track records may grow the payload beyond it.
    payload.reserve(archive.blob.size() + payloadReserve);
    putState(payload, archive.blob);
    fmt::putU32LE(payload, static_cast<std::uint32_t>(archive.tracks.size()));
    for (const auto& track : archive.tracks) {
        putString(payload, track.name);
        fmt::putI64LE(payload, track.order);
        fmt::putU32LE(payload, static_cast<std::uint32_t>(track.ids.size()));
        for (const auto& id : track.ids)
            putString(payload, id);
        putState(payload, track.state);
    }

    // The payload is built first because its checksum stands before it in the header: tag 4,
    // version 4 and checksum 4 make the 12 header bytes.
    fmt::Bytes out;
    out.reserve(payload.size() + archiveHeaderBytes);
    fmt::putText(out, tags::archive);
    fmt::putU32LE(out, archiveVersion);
    fmt::putU32LE(out, payloadChecksum(payload));
    fmt::putBytes(out, payload);
    return out;
}

ArchiveReadResult readDocumentArchive(fmt::ByteSpan bytes)
{
    if (bytes.size() < archiveHeaderBytes)
        return refused(ArchiveError::ShortHeader, "archive shorter than its header");
    if (!startsWith(bytes, tags::archive))
        return refused(ArchiveError::WrongMagic, "not a BT6A archive");
    const std::uint32_t version = fmt::readU32(bytes.data() + 4);
    if (version != firstArchiveVersion && version != archiveVersion)
        return refused(ArchiveError::Version, "BT6A version " + std::to_string(version));
    const auto payload = bytes.subspan(archiveHeaderBytes);
    // The checksum is tested before any length inside the payload is used. It covers only what
    // follows the header.
    if (payloadChecksum(payload) != fmt::readU32(bytes.data() + 8))
        return refused(ArchiveError::Checksum, "archive payload CRC mismatch");

    ArchiveCursor cursor(payload);
    fmt::Bytes blob;
    std::uint64_t blobBytes = 0;
    if (!cursor.u64(blobBytes))
        return refused(ArchiveError::Structure, "blob length");
    if (!cursor.bytes(blobBytes, blob))
        return refused(ArchiveError::Structure, "blob exceeds the archive");

    std::vector<TrackRecord> tracks;
    // A version-1 payload is the blob alone. Its track list stays empty, and bytes after the blob
    // are refused as trailing.
    if (version == archiveVersion) {
        std::uint32_t trackCount = 0;
        if (!cursor.u32(trackCount))
            return refused(ArchiveError::Structure, "track count");
        if (trackCount > maxTrackCount)
            return refused(ArchiveError::Structure, "track count out of range");
        // The count may promise more than the bytes can hold: 4096 tracks announced with 240 bytes
        // left reserve only 240 / 24 = 10.
        tracks.reserve(std::min<std::size_t>(trackCount, cursor.remaining() / smallestTrackBytes));
        for (std::uint32_t i = 0; i < trackCount; ++i) {
            TrackRecord track;
            if (auto failure = readTrack(cursor, track))
                return refused(ArchiveError::Structure, *failure);
            tracks.push_back(std::move(track));
        }
    }
    // Every count and length can fit and still leave bytes over, which means that the records were
    // not read as they were written.
    if (!cursor.atEnd())
        return refused(ArchiveError::TrailingBytes, "trailing bytes after the last record");
    return {.ok = true, .blob = std::move(blob), .tracks = std::move(tracks)};
}

// The container has no checksum of its own; inside an archive the payload checksum covers it.
fmt::Bytes writeObjectContainer(const std::vector<ObjectRecord>& records)
{
    fmt::Bytes out;
    fmt::putText(out, tags::container);
    fmt::putU32LE(out, containerVersion);
    fmt::putU32LE(out, static_cast<std::uint32_t>(records.size()));
    for (const auto& record : records) {
        putString(out, record.name);
        fmt::putI64LE(out, record.order);
        fmt::putU64LE(out, record.signature);
        fmt::putU32LE(out, static_cast<std::uint32_t>(record.clipIds.size()));
        for (std::size_t i = 0; i < record.clipIds.size(); ++i) {
            putString(out, record.clipIds[i]);
            // A clip without a source is written with an empty id, which keeps the pairs aligned.
            // `matchClips` makes no key remap for an empty source id.
            putString(out, i < record.sourceIds.size() ? std::string_view(record.sourceIds[i]) : std::string_view());
        }
        putState(out, record.state);
    }
    return out;
}

ContainerReadResult readObjectContainer(fmt::ByteSpan bytes)
{
    // No error: the blob may just as well be empty or a map state block, and the default result
    // says only that no container is present.
    if (!startsWith(bytes, tags::container))
        return {};
    // From here on the magic has matched, so bytes that end inside the header are a damaged
    // container and not foreign data.
    if (bytes.size() < containerHeaderBytes)
        return containerRefused(ContainerError::Structure, "object container header");
    if (fmt::readU32(bytes.data() + 4) != containerVersion)
        return containerRefused(ContainerError::Version, "object container version");
    const std::uint32_t recordCount = fmt::readU32(bytes.data() + 8);
    if (recordCount > maxTrackCount)
        return containerRefused(ContainerError::Structure, "object record count out of range");

    ArchiveCursor cursor(bytes.subspan(containerHeaderBytes));
    std::vector<ObjectRecord> records;
    records.reserve(std::min<std::size_t>(recordCount, cursor.remaining() / smallestObjectBytes));
    for (std::uint32_t i = 0; i < recordCount; ++i) {
        ObjectRecord record;
        if (auto failure = readObject(cursor, record))
            return containerRefused(ContainerError::Structure, *failure);
        records.push_back(std::move(record));
    }
    if (!cursor.atEnd())
        return containerRefused(ContainerError::TrailingBytes, "trailing bytes after the last object record");
    return {.present = true, .ok = true, .records = std::move(records)};
}

// The ids are hashed in list order, so the same clips in another order normally give another
// signature.
std::uint64_t clipListSignature(const std::vector<std::string>& clipIds) noexcept
{
    SignatureHash hash;
    for (const auto& id : clipIds)
        hash.addText(id).add(idTerminator);
    // An ObjectRecord uses 0 for a signature that was not computed, so a hash that comes out as 0
    // is stored as 1.
    return hash.value() == 0 ? 1 : hash.value();
}

} // namespace bt6::ara
