/*
 * Keeps one index record and a payload in a file made of a 64-byte head, the payload and a
 * trailer, which is itself an index file with that single record. The file's name is a hash of the
 * audio's path, size, write time and trim, so changed audio leads to another name and pruning
 * clears the old one away. Reading checks head, layout and checksum before it parses the trailer.
 */
#include "library/index/MeasurementFile.h"

#include "core/bytes/ByteCursor.h"
#include "core/bytes/Crc32c.h"
#include "format/Failure.h"
#include "library/index/IndexFile.h"
#include "platform/FileReplace.h"
#include "platform/PathText.h"
#include "platform/System.h"

#include <juce_core/juce_core.h>

namespace bt6::lib {

using namespace fmt;

namespace {

constexpr std::string_view magic{"BT6MEAS\0", 8};
constexpr std::uint32_t version = 1;
constexpr std::uint64_t headBytes = 64;
constexpr std::int64_t largestFileBytes = 32 << 20;
constexpr std::int64_t weekSeconds = 7 * 24 * 60 * 60;

Error invalid(std::string_view part)
{
    return failure(ErrorCode::ModelInvalid, "audio measurement ", part);
}

// The file has to hold at least `headBytes`, which the caller checks; otherwise the subtractions
// below would wrap.
Result<ByteSpan> findTrailer(ByteSpan file)
{
    ByteCursor in(file);
    if (in.text(magic.size()) != magic || in.u32() != version)
        return invalid("version");
    in.skip(sizeof(std::uint32_t));

    const auto payloadOffset = in.u64(), payloadBytes = in.u64(), trailerOffset = in.u64(), trailerBytes = in.u64();
    // The payload is bounded first, so the trailer's offset cannot pass the end. A 1000-byte file
    // with 600 payload bytes needs its trailer at 664, 336 bytes long.
    if (payloadOffset != headBytes || payloadBytes > file.size() - headBytes ||
        trailerOffset != headBytes + payloadBytes || trailerBytes != file.size() - trailerOffset)
        return invalid("layout");
    if (in.u32() != crc32c::of(file.subspan(headBytes)))
        return invalid("crc");
    return file.subspan(trailerOffset);
}

} // namespace

std::string measurementFileName(const std::string& absolutePath, const fs::FileStatus& status,
                                const trim::AutoTrim& autoTrim)
{
    using std::to_string;
    std::string key = "1|" + absolutePath + '|' + to_string(status.size) + '|' + to_string(status.lastWriteTime);
    // The thresholds join the key only while trimming is on, so changing them with trimming off
    // keeps the name.
    if (autoTrim.enabled)
        key += "|trim|s" + to_string(autoTrim.thresholds.startDb) + "|e" + to_string(autoTrim.thresholds.endDb);
    const Digest128 digest = blake2b128(asBytes(key));
    return juce::String::toHexString(digest.data(), static_cast<int>(digest.size()), 0).toStdString() + ".btm";
}

bool isMeasurementFile(std::string_view path)
{
    return fs::extension(path) == ".btm";
}

Bytes buildMeasurementHead(const IndexRecord& trailer, ByteSpan payload)
{
    // The body is built before the head, which needs its length and checksum.
    Bytes body(payload.begin(), payload.end());
    putBytes(body, writeIndexFile({&trailer, 1}));

    Bytes image;
    putText(image, magic);
    putU32LE(image, version);
    putZeros(image, sizeof(std::uint32_t));
    putU64LE(image, headBytes);
    putU64LE(image, payload.size());
    putU64LE(image, headBytes + payload.size());
    putU64LE(image, body.size() - payload.size());
    putU32LE(image, crc32c::of(body));
    // The fields above take 52 bytes; the padding brings the payload to the offset that the head
    // names.
    padTo(image, headBytes);
    putBytes(image, body);
    return image;
}

bool writeMeasurementFile(const std::string& path, ByteSpan image)
{
    // Not flushed to the disk: there are thousands of these, and a lost one is only measured again.
    static std::atomic<std::uint64_t> counter{0};
    // Process id and counter keep the drafts of two writers apart, and the ending lets pruning
    // find abandoned ones.
    const std::string draft = path + '.' + std::to_string(platform::processId()) + '.' + std::to_string(counter++) + ".tmp";
    fs::FileHandle file = fs::openForWrite(draft);
    if (!file)
        return false;

    const bool written = fs::writeAll(file.get(), image, draft);
    // Closing stands first so that it also happens after a failed write.
    if (fs::closeFile(std::move(file), draft) && written && fs::moveReplacing(draft, path))
        return true;
    fs::removeFile(draft);
    return false;
}

Result<IndexRecord> readMeasurementFile(const std::string& path)
{
    Bytes file;
    if (fs::stat(path).size > largestFileBytes || !fs::readWholeFile(path, file) || file.size() < headBytes)
        return failure(ErrorCode::ReadIo, "audio measurement unreadable");

    BT6_TRY_VALUE(trailer, findTrailer(file));
    BT6_TRY_VALUE(records, readIndexFile(trailer));
    if (records.size() != 1 || records[0].fileBytes != file.size() || records[0].kind != IndexKind::Set)
        return invalid("row");
    return std::move(records[0]);
}

std::size_t pruneMeasurementFolder(const std::string& folder, const std::set<std::string>& keptPaths,
                                   std::int64_t nowSeconds)
{
    std::size_t removed = 0;
    for (const fs::DirEntry& entry : fs::listDirectory(folder)) {
        const std::string path = fs::absolutePath(fs::joinPath(folder, entry.name));
        // Paths are compared as text, so `keptPaths` has to hold absolute paths in the form built
        // above.
        const bool isUnwanted = isMeasurementFile(path) ? !keptPaths.contains(path) : fs::extension(path) == ".tmp";
        if (entry.isDirectory || !isUnwanted)
            continue;
        // The wait spares drafts that are still being written.
        if (const auto status = fs::stat(path); status.exists && nowSeconds - status.mtime >= weekSeconds)
            removed += fs::removeFile(path) ? 1 : 0;
    }
    return removed;
}

} // namespace bt6::lib
