/*
 * Stores a bank of short stereo impulses as one binary file and reads it back. After a magic text
 * and a version come records, each a length, a body and a checksum: first a CBOR map with the
 * sample rate and item count, then one record of interleaved left and right floats for each item.
 * The reader decodes record by record and validates the finished bank, while the writer validates
 * first, so both directions keep the same limits.
 */
#include "library/reverb/MorphBankFile.h"

#include "core/bytes/ByteCursor.h"
#include "core/bytes/Crc32c.h"
#include "format/Failure.h"
#include "format/cbor/ValueCodec.h"
#include "import/AudioFileReader.h"
#include "platform/FileReplace.h"

#include <cmath>

namespace bt6::reverb {
namespace {

using namespace fmt;

constexpr std::string_view magic = "MRPH\r\n\x1A\n";
constexpr std::uint32_t formatVersion = 1;
constexpr std::uint64_t sampleRateKey = 1, itemCountKey = 2;
constexpr std::uint64_t mostItems = 64, longestItemSeconds = 4;

Error invalid(std::string_view what)
{
    return failure(ErrorCode::ModelInvalid, "morph bank: ", what);
}

void putRecord(Bytes& file, ByteSpan body)
{
    // The length has to fit 32 bits, which the limit on item length provides for: four seconds at
    // 48000 Hz are 192000 frames of 8 bytes, or 1536000 bytes.
    putU32LE(file, static_cast<std::uint32_t>(body.size()));
    putBytes(file, body);
    putU32LE(file, crc32c::of(body));
}

Result<ByteSpan> readRecord(ByteCursor& cursor)
{
    const ByteSpan body = cursor.bytes(cursor.u32());
    const std::uint32_t crc = cursor.u32();
    // One test after both reads covers a body that runs past the end as well as a missing
    // checksum. It comes before the comparison, so a short file is reported as truncated and not
    // as damaged.
    if (!cursor.ok())
        return failure(ErrorCode::ChunkTruncated, "morph bank: record truncated");
    if (crc != crc32c::of(body))
        return failure(ErrorCode::ChunkCrcMismatch, "morph bank: checksum mismatch");
    return body;
}

struct Metadata {
    std::uint64_t sampleRate = 0;
    std::uint64_t itemCount = 0;
};

Result<Metadata> decodeMetadata(ByteSpan body)
{
    Metadata metadata;
    cbor::Reader reader{body};
    BT6_TRY(reader.enterMap());
    for (;;) {
        BT6_TRY_VALUE(key, reader.nextMapKey());
        if (!key)
            break;
        if (key == sampleRateKey || key == itemCountKey) {
            BT6_TRY_VALUE(value, reader.readUnsigned());
            (key == sampleRateKey ? metadata.sampleRate : metadata.itemCount) = value;
        } else {
            // The value of an unknown key still has to be consumed, or the next key would be read
            // from the middle of it. A key that is absent leaves its field at 0, and an item count
            // of 0 is refused later by validate.
            BT6_TRY(reader.readRaw());
        }
    }
    BT6_TRY(reader.finish());
    // Tested while the rate still has 64 bits: 4295015296 would become 48000 when narrowed to int,
    // and then pass validate.
    if (metadata.sampleRate > lib::highestImportRate)
        return invalid("sample rate out of range");
    return metadata;
}

Result<ResampledIr> decodeItem(ByteSpan body)
{
    // The loop below takes two floats at a time, so the body must be a multiple of 8 bytes; 20
    // bytes would end in half a frame.
    if (body.size() % (2 * sizeof(float)) != 0)
        return invalid("partial frame");
    ResampledIr item;
    for (ByteCursor frames(body); frames.remaining() > 0;) {
        item.left.push_back(frames.f32());
        item.right.push_back(frames.f32());
    }
    return item;
}

Result<Unit> validate(const MorphBank& bank)
{
    if (!lib::isImportableRate(bank.sampleRate))
        return invalid("sample rate out of range");
    if (bank.items.empty() || bank.items.size() > mostItems)
        return invalid("item count out of range");
    const auto isFinite = [](float value) { return std::isfinite(value); };
    for (const auto& [left, right] : bank.items) {
        // Equal lengths are what lets writeMorphBank index both sides by the length of the left
        // one.
        if (left.size() != right.size() || left.size() > longestItemSeconds * static_cast<unsigned>(bank.sampleRate))
            return invalid("item length out of range");
        if (!std::ranges::all_of(left, isFinite) || !std::ranges::all_of(right, isFinite))
            return invalid("sample is not finite");
    }
    return Unit{};
}

} // namespace

ResampledMorphBank MorphBank::resampledTo(int rate) const
{
    ResampledMorphBank resampled;
    for (const auto& [left, right] : items)
        resampled.items.push_back(ResampledMorphBank::resampleItem(left, right, sampleRate, rate));
    return resampled;
}

Result<MorphBank> readMorphBank(const std::string& path)
{
    Bytes file;
    if (!fs::readWholeFile(path, file))
        return failure(ErrorCode::ReadIo, "cannot open: ", path);
    ByteCursor cursor(file);
    if (cursor.text(magic.size()) != magic)
        return failure(ErrorCode::BadMagic, "not a morph bank");
    if (const std::uint32_t version = cursor.u32(); version != formatVersion)
        return failure(ErrorCode::Unsupported, "morph bank version ", version, " is not supported");

    BT6_TRY_VALUE(head, readRecord(cursor));
    BT6_TRY_VALUE(metadata, decodeMetadata(head));
    MorphBank bank{static_cast<int>(metadata.sampleRate), {}};
    // Stops one item above the limit, whatever count the file claims. With 1000 claimed, 65 are
    // read and validate refuses the bank; stopping at 64 would pass off a cut bank as a whole one.
    while (bank.items.size() < std::min(metadata.itemCount, mostItems + 1)) {
        BT6_TRY_VALUE(body, readRecord(cursor));
        BT6_TRY_VALUE(item, decodeItem(body));
        bank.items.push_back(std::move(item));
    }
    BT6_TRY(validate(bank));
    return bank;
}

Result<Unit> writeMorphBank(const std::string& path, const MorphBank& bank)
{
    // An invalid bank is refused before the file at the path is touched.
    BT6_TRY(validate(bank));
    Bytes file;
    putText(file, magic);
    putU32LE(file, formatVersion);
    putRecord(file, cbor::encodeMap({{sampleRateKey, cbor::encodeUnsigned(static_cast<unsigned>(bank.sampleRate))},
                                     {itemCountKey, cbor::encodeUnsigned(bank.items.size())}}));
    for (const auto& [left, right] : bank.items) {
        Bytes frames;
        for (std::size_t i = 0; i < left.size(); ++i) {
            putF32LE(frames, left[i]);
            putF32LE(frames, right[i]);
        }
        putRecord(file, frames);
    }
    if (!fs::replaceContent(path, file))
        return failure(ErrorCode::WriteIo, "cannot write: ", path);
    return Unit{};
}

} // namespace bt6::reverb
