/*
 * Opens a legacy set and builds a checked `LegacyQub` from its header. The steps run in a fixed
 * order: version, header, sample checks, payload offsets, peaks, dynamics groups and selection,
 * and each relies on what the earlier ones established. Oddities that leave the set usable become
 * lines in `notes`, while the rest end the read with an error. Audio is touched only when peaks
 * must be measured.
 */
#include "sources/legacy/LegacyReader.h"

#include "format/Failure.h"
#include "sources/legacy/LegacyGrouping.h"
#include "sources/legacy/LegacyHeader.h"

namespace bt6::fmt {
namespace {

using std::to_string;

constexpr std::size_t magicBytes = 8;
// With at most 4 bytes per value, one sample decodes to 256 MiB at most.
constexpr std::int32_t mostValues = 67108864;
constexpr std::int32_t lowestRateV4 = 8000, highestRate = 384000;
constexpr std::uint64_t mostDecodedBytes = std::uint64_t{1} << 31;
// Allowance for FLAC data that comes out larger than the raw bytes, as it can for tiny or noisy
// samples.
constexpr std::uint64_t flacOverheadBytes = 1048576;
constexpr int mostGroups = 255;
constexpr int highestHand = 2;

template <class... Parts>
Error refusal(const Parts&... parts)
{
    return failure(ErrorCode::ModelInvalid, parts...);
}

Result<LegacyVersion> readVersion(const fs::ReadDescriptor& file, std::int64_t fileSize)
{
    if (fileSize <= 0)
        return refusal("0-length file");
    Bytes magic(magicBytes);
    if (fileSize < std::ssize(magic))
        return refusal("file too short for the 8-byte version magic");
    if (!file.preadAll(magic, 0))
        return refusal("cannot read version magic");

    // Relies on the enum running without gaps from 0 to `V40`. A later enumerator would need this
    // bound and the name table extended.
    for (int index = 0; index <= static_cast<int>(LegacyVersion::V40); ++index)
        if (const auto version = static_cast<LegacyVersion>(index); asText(magic) == legacyVersionName(version))
            return version;
    // Only the error text is altered, as the comparison is already done. Control and non-ASCII
    // bytes would garble the message, so each becomes a question mark.
    std::ranges::replace_if(
        magic, [](std::uint8_t byte) { return byte < ' ' || byte > '~'; }, '?');
    return refusal("not a legacy qub (magic '", asText(magic),
                   "'; only Qub_v3.0..Qub_v3.5 and Qub_v4.0 are legacy layouts)");
}

Result<LegacyQub> readHeader(const fs::ReadDescriptor& file)
{
    const std::int64_t fileSize = file.size();
    BT6_TRY_VALUE(version, readVersion(file, fileSize));
    // The header's size depends on the version, hence the separate read of the magic. The second
    // read starts at 0 again, so the parser's buffer includes those eight bytes.
    Bytes header(legacyHeaderBytes(version));
    if (fileSize < std::ssize(header))
        return refusal("truncated header: ", legacyVersionName(version), " needs ", header.size(), " bytes, file has ",
                       fileSize);
    if (!file.preadAll(header, 0))
        return refusal("I/O error reading header");
    BT6_TRY_VALUE(qub, parseLegacyHeader(version, header));
    qub.fileSize = static_cast<std::uint64_t>(fileSize);
    return std::move(qub);
}

Result<Unit> checkGeometry(const LegacySample& sample)
{
    if (sample.bits != 16 && sample.bits != 24 && sample.bits != 32)
        return refusal("bits=", sample.bits, " (only 16/24/32 exist in the legacy format)");
    // Must be tested on the field itself, because `values()` turns a negative length into 0 and
    // would hide it.
    if (sample.length < 0)
        return refusal("negative length ", sample.length);
    if (sample.length > mostValues)
        return refusal("length ", sample.length, " exceeds the ", mostValues,
                       "-value limit no legacy loader would allocate for");
    if (sample.sampleRate <= 0)
        return refusal("sampling_rate=", sample.sampleRate);
    if (sample.sampleRate > highestRate)
        return refusal("sampling_rate=", sample.sampleRate, " above the ", highestRate, " Hz limit");
    return Unit{};
}

Result<Unit> checkVersion4(const LegacySample& sample)
{
    const std::uint64_t raw = sample.decodedBytes(), stored = sample.payloadBytes;
    if (sample.length < 1)
        return refusal("v4 length=", sample.length, " (a v4 sample must declare at least one value)");
    // `channels()` takes any nonzero flag as stereo, so a flag of 2 would otherwise pass as two
    // channels.
    if (sample.stereo > 1)
        return refusal("v4 stereo flag=", sample.stereo, " (only 0/1 are legal)");
    if (sample.sampleRate < lowestRateV4)
        return refusal("v4 sampling_rate=", sample.sampleRate, " below ", lowestRateV4);
    if (sample.length % sample.channels() != 0)
        return refusal("v4 length ", sample.length, " is not a multiple of ", sample.channels(),
                       " channels (length counts interleaved values)");
    if (sample.codec == LegacyCodec::Raw) {
        // Raw data has one possible size: 48000 values at 16 bits must be stored as exactly 96000
        // bytes.
        if (stored != raw)
            return refusal("v4 codec-0 payload_bytes=", stored, " != raw byte count ", raw);
        return Unit{};
    }
    if (sample.codec != LegacyCodec::Flac)
        return refusal("v4 codec=", static_cast<int>(sample.codec), " (only 0=raw and 1=FLAC exist)");
    if (sample.bits == 32)
        return refusal("v4 codec-1 (FLAC) with 32-bit float — FLAC is integer-only; 32-bit stays codec 0");
    // For a sample of 96000 raw bytes the stored size may be 1 to 1144576. This bound also keeps
    // the running offset in `locatePayloads` from overflowing.
    if (stored == 0 || stored > raw + flacOverheadBytes)
        return refusal("v4 codec-1 payload_bytes=", stored, " outside 1..", raw + flacOverheadBytes,
                       " (blob materially larger than raw = corrupt)");
    return Unit{};
}

Result<Unit> checkEachSample(const LegacyQub& qub, Result<Unit> (*check)(const LegacySample&))
{
    // Stops at the first sample that fails and puts its label before the message, so the checks
    // themselves need not know the index.
    for (std::size_t i = 0; i < qub.samples.size(); ++i)
        if (const auto checked = check(qub.samples[i]); !checked)
            return refusal(sampleLabel(i), ": ", checked.error().message);
    return Unit{};
}

Result<Unit> checkSamples(const LegacyQub& qub)
{
    // Comes before the sum, which needs each length and bit depth within bounds to be meaningful
    // and to stay far below the 64-bit limit.
    BT6_TRY(checkEachSample(qub, checkGeometry));
    std::uint64_t total = 0;
    for (const LegacySample& sample : qub.samples)
        total += sample.decodedBytes();
    if (total > mostDecodedBytes)
        return refusal("total decoded bytes ", total,
                       " exceed the 2 GiB budget (what a legacy container could physically hold — hostile-file law)");
    return qub.version == LegacyVersion::V40 ? checkEachSample(qub, checkVersion4) : Unit{};
}

Result<Unit> locatePayloads(LegacyQub& qub)
{
    const bool isVersion4 = qub.version == LegacyVersion::V40;
    std::uint64_t end = legacyHeaderBytes(qub.version);
    for (LegacySample& sample : qub.samples) {
        // The earlier layouts get their stored size from the geometry; version 4 keeps the size
        // that `checkVersion4` has passed.
        if (!isVersion4)
            sample.payloadBytes = sample.decodedBytes();
        // Payloads lie back to back in sample order after the header. If the header ended at 1000,
        // payloads of 400 and 600 bytes would start at 1000 and 1400 and leave `end` at 2000.
        sample.payloadOffset = std::exchange(end, end + sample.payloadBytes);
    }

    if (end > qub.fileSize) {
        const std::string overrun =
            " ends at byte " + to_string(end) + " but the file has only " + to_string(qub.fileSize);
        // Only earlier versions may go on with a short file, as `readLegacyPcm` can replace
        // missing raw bytes with silence but cannot complete a FLAC payload.
        if (isVersion4)
            return refusal("v4 payload region", overrun, " — truncated container");
        qub.truncated = true;
        qub.notes.push_back("declared payload" + overrun + " — loading the bytes that exist (B5 behaviour)");
    } else if (end < qub.fileSize) {
        qub.trailingBytes = qub.fileSize - end;
        qub.notes.push_back(to_string(qub.trailingBytes) +
                            " trailing bytes after the last declared sample (undeclared audio no loader ever read)");
    }
    return Unit{};
}

void noteFirstStaleRoomLookup(LegacyQub& qub)
{
    for (std::size_t i = 0; i < qub.samples.size(); ++i) {
        for (int room = 0; room < legacyRooms; ++room) {
            const std::int32_t target = qub.samples[i].roomLookup[static_cast<std::size_t>(room)];
            // 0 means no link. Any other value is stale if its room lies beyond `roomCount` or no
            // sample has that number. The entry is left alone, and one note stands for the whole
            // set.
            if (target != 0 && (room >= qub.roomCount || target < 0 || target > qub.sampleCount())) {
                qub.notes.push_back("stale room_lookup entry (" + sampleLabel(i) + ", slot " + to_string(room + 1) +
                                    ", value " + to_string(target) + ") kept verbatim");
                return;
            }
        }
    }
}

void noteUnknownHands(LegacyQub& qub)
{
    for (std::size_t i = 0; i < qub.samples.size(); ++i)
        if (const int hand = qub.samples[i].hand; hand > highestHand)
            qub.notes.push_back(sampleLabel(i) + ": hand=" + to_string(hand) +
                                " (outside 0..2; ignored since item 396)");
}

Result<Unit> findPeaks(const fs::ReadDescriptor& file, LegacyQub& qub, const LegacyReadOptions& options)
{
    // Known peaks are used only if there is one for each sample; a list of another length is
    // ignored and the audio is measured.
    const bool known = options.measurePeaks && options.knownPeaks && options.knownPeaks->size() == qub.samples.size();
    // Filled in even when measuring follows, because FLAC samples without a decoder keep this
    // value.
    for (std::size_t i = 0; i < qub.samples.size(); ++i)
        qub.samples[i].nativePeak = known ? (*options.knownPeaks)[i] : qub.samples[i].headerImpulse;
    return options.measurePeaks && !known ? measureLegacyPeaks(file, qub, options.blobDecoder) : Unit{};
}

Result<LegacyQub> read(const std::string& path, const LegacyReadOptions& options)
{
    const auto file = fs::openReadDescriptor(path);
    if (!file)
        return refusal("cannot open file '", path, "'");
    BT6_TRY_VALUE(qub, readHeader(file));
    BT6_TRY(checkSamples(qub));
    BT6_TRY(locatePayloads(qub));
    noteFirstStaleRoomLookup(qub);
    BT6_TRY(findPeaks(file, qub, options));
    noteUnknownHands(qub);

    // Runs after `findPeaks`, since the grouping depends on the native peaks.
    if (storesNoGroups(qub))
        deriveDynamicsGroups(qub);
    // Tested only now because derived groups count towards the limit as well as stored ones.
    if (qub.dynamicCount() > mostGroups)
        return refusal("dynamic_count=", qub.dynamicCount(),
                       " exceeds SampleMeta's uint8 group id (never authored; raise SampleMeta::dynamicGroup before "
                       "accepting this)");
    buildSelection(qub);
    return std::move(qub);
}

} // namespace

LegacyReadResult readLegacyQub(const std::string& path, const LegacyReadOptions& options)
{
    auto qub = read(path, options);
    // The last field singles out a set without samples, so a caller can tell it from other
    // failures without reading the message.
    if (!qub)
        return {std::nullopt, qub.error().message, qub.error().code == ErrorCode::NoSamples};
    return {std::move(*qub), {}, false};
}

} // namespace bt6::fmt
