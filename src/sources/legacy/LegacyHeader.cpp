/*
 * Reads the fixed-size header of an old set into one record, whatever the version. Each layout is
 * a list of byte offsets, and later versions append tables to those of earlier ones, so a header
 * is read in layers: names and formats first, then stored groups, rooms and the extension where
 * the version has them. Later layers may replace values set by earlier ones, which makes their
 * order matter. Samples, groups and the extension's marker and size are checked; most other fields
 * are taken as they stand.
 */
#include "sources/legacy/LegacyHeader.h"

#include "format/Failure.h"

namespace bt6::fmt {
namespace {

using enum LegacyVersion;

// Also the number of entries in each per-sample table, so a count within the limit keeps every
// index inside its table.
constexpr int oldSampleLimit = 48, newSampleLimit = 384;
constexpr std::size_t nameBytes = 31, roomNameBytes = 32;

// Byte offsets of the fields and of the first entry of each table.

/// Version 3.0. In version 3.1 each lies `shift31` bytes further.
namespace old {
// Tables lie end to end in places, which helps to check an offset: `length` has 48 entries of 4
// bytes from 1754, so it ends at 1946, where `headerImpulse` begins.
constexpr std::size_t title = 8, sampleCount = 264, sampleName = 265, length = 1754, headerImpulse = 1946,
                      levelOverride = 2042, stereo = 2186, bits = 2234, useLevelOverride = 2539, samplingRate = 2590,
                      groupingThresholdDb = 2786;
constexpr std::size_t shift31 = 102;
// These exist in version 3.1 alone and already include the shift; do not add it again.
constexpr std::size_t articulation31 = 2240, sampleFlag31 = 2896, excluded31 = 2944;
} // namespace old

/// Version 3.2 and later.
namespace wide {
constexpr std::size_t title = 110, sampleCount = 366, dynamicCount = 368, dynamicLevel = 370, articulationName = 13810,
                      sampleName = 14306, length = 26210, headerImpulse = 27746, articulation = 28514,
                      dynamicPart = 28898, samplingRate = 29666, sampleFlag = 31202, excluded = 31586, hand = 31970,
                      stereo = 33506, bits = 33890;
} // namespace wide

/// Version 3.4 and later. Version 3.5 widened the lookups from one byte to four.
namespace rooms {
// `used` and `lookup` hold one entry per room for each sample, all rooms of a sample side by side.
// The wider lookups push the names and levels behind them further back, hence two sets of offsets.
constexpr std::size_t slot = 36579, used = 36964, lookup = 38116;
constexpr std::size_t name34 = 39271, level34 = 39367, name35 = 42736, level35 = 42832;
} // namespace rooms

/// Version 4.0.
namespace extension {
constexpr std::size_t marker = 42844, size = 42852, legacyProps = 42856, codec = 42857, payloadBytes = 43241,
                      groupingThresholdDb = 44777, useLevelOverride = 44785, levelOverride = 45169, crc32 = 45937;
// Counted from the marker: 42844 + 4885 = 47729, the full header size of version 4.0.
constexpr std::uint32_t requiredSize = 4885;
// The explicit length keeps the closing zero byte as part of the comparison. Without it the text
// would end after seven characters.
constexpr std::string_view markerText{"QUB4EXT\0", 8};
} // namespace extension

// Typed access to the header by byte offset. Reads are not checked against the header's size, so
// the caller must pass all the bytes that `legacyHeaderBytes` gives for the version. It holds only
// a view, and the bytes must outlive it.
class Fields {
public:
    explicit Fields(ByteSpan headerBytes) : header(headerBytes) {}

    template <Number T>
    T at(std::size_t offset, std::size_t index = 0) const
    {
        // The index counts entries, not bytes: entry 3 of a table of 4-byte values lies 12 bytes
        // after its offset.
        return readLE<T>(header.data() + offset + index * sizeof(T));
    }

    std::uint8_t byte(std::size_t offset, std::size_t index = 0) const { return at<std::uint8_t>(offset, index); }
    bool flag(std::size_t offset, std::size_t index = 0) const { return byte(offset, index) != 0; }
    // Maps 16-bit steps to full scale: 16384 becomes 0.5 and -32768 becomes -1.
    float level(std::size_t offset, std::size_t index) const { return at<std::int16_t>(offset, index) / 32768.0f; }
    std::string_view raw(std::size_t offset, std::size_t size) const { return asText(header).substr(offset, size); }

    std::string text(std::size_t offset, std::size_t longest = nameBytes) const
    {
        // Without a zero byte, `find` returns npos and the whole field is kept.
        const std::string_view field = raw(offset, longest);
        return std::string(field.substr(0, field.find('\0')));
    }

    /// A length byte, then the characters. They may run on past the end of their field.
    std::string countedText(std::size_t offset) const
    {
        return text(offset + 1, std::min<std::size_t>(byte(offset), 254));
    }

private:
    ByteSpan header;
};

bool isOldLayout(LegacyVersion version)
{
    // Relies on the enumerators standing in order of version, as do the other comparisons here and
    // the table of header sizes.
    return version <= V31;
}

std::size_t oldShift(LegacyVersion version)
{
    return version == V31 ? old::shift31 : 0;
}

Result<Unit> checkExtension(const Fields& fields)
{
    if (fields.raw(extension::marker, extension::markerText.size()) != extension::markerText)
        return failure(ErrorCode::ModelInvalid, "Qub_v4.0 extension marker is not 'QUB4EXT' — corrupt container");
    if (const auto size = fields.at<std::uint32_t>(extension::size); size != extension::requiredSize)
        return failure(ErrorCode::ModelInvalid, "Qub_v4.0 ext_bytes=", size, " (this reader requires exactly ",
                       extension::requiredSize, ")");
    return Unit{};
}

Result<std::size_t> readSampleCount(const Fields& fields, LegacyQub& qub)
{
    const bool isOld = isOldLayout(qub.version);
    const int limit = isOld ? oldSampleLimit : newSampleLimit;
    // Old layouts store the count in a signed byte, so a byte of 200 reads as -56 and ends as
    // `NoSamples`, not as too many.
    int count = isOld ? fields.at<std::int8_t>(old::sampleCount + oldShift(qub.version))
                      : fields.at<std::int16_t>(wide::sampleCount);
    // Must come before the check against the limit: with `legacyProps` set, a count of 400 is cut
    // to 48 and accepted, while otherwise it is refused.
    if (qub.legacyProps && count > oldSampleLimit) {
        qub.notes.push_back("v4 legacy_props sample_count=" + std::to_string(count) + " clamped to 48");
        count = oldSampleLimit;
    }
    // The message names what the file is: a set saved with no samples in it, which holds nothing to play.
    if (count < 1)
        return failure(ErrorCode::NoSamples, "sample_count=", count, " — a set saved without samples, nothing to load");
    if (count > limit)
        return failure(ErrorCode::ModelInvalid, "sample_count=", count, " exceeds the ", legacyVersionName(qub.version),
                       " layout maximum of ", limit);
    return static_cast<std::size_t>(count);
}

void readOldLayout(const Fields& fields, LegacyQub& qub)
{
    const std::size_t shift = oldShift(qub.version);
    qub.title = fields.countedText(old::title + shift);
    qub.groupingThresholdDb = fields.at<double>(old::groupingThresholdDb + shift);
    for (std::size_t i = 0; i < qub.samples.size(); ++i) {
        LegacySample& sample = qub.samples[i];
        sample.name = fields.countedText(old::sampleName + shift + i * nameBytes);
        sample.length = fields.at<std::int32_t>(old::length + shift, i);
        sample.headerImpulse = fields.level(old::headerImpulse + shift, i);
        sample.levelOverride = fields.level(old::levelOverride + shift, i);
        sample.stereo = fields.byte(old::stereo + shift, i);
        sample.bits = fields.byte(old::bits + shift, i);
        sample.useLevelOverride = fields.flag(old::useLevelOverride + shift, i);
        sample.sampleRate = fields.at<std::int32_t>(old::samplingRate + shift, i);
        // Version 3.0 has no such tables, and its samples keep the record's initial values.
        if (qub.version == V31) {
            sample.articulation = fields.at<std::int8_t>(old::articulation31, i);
            sample.sampleFlag = fields.flag(old::sampleFlag31, i);
            sample.excluded = fields.flag(old::excluded31, i);
        }
    }
}

void readWideLayout(const Fields& fields, LegacyQub& qub)
{
    qub.title = fields.countedText(wide::title);
    for (std::size_t i = 0; i < qub.samples.size(); ++i) {
        LegacySample& sample = qub.samples[i];
        sample.name = fields.countedText(wide::sampleName + i * nameBytes);
        sample.length = fields.at<std::int32_t>(wide::length, i);
        // This layout stores one level per sample, which serves as both. For a set with
        // `legacyProps`, the extension later replaces the override.
        sample.levelOverride = sample.headerImpulse = fields.level(wide::headerImpulse, i);
        sample.articulation = fields.at<std::int8_t>(wide::articulation, i);
        sample.sampleRate = fields.at<std::int32_t>(wide::samplingRate, i);
        sample.sampleFlag = fields.flag(wide::sampleFlag, i);
        sample.excluded = fields.flag(wide::excluded, i);
        sample.stereo = fields.byte(wide::stereo, i);
        sample.bits = fields.byte(wide::bits, i);
    }
}

Result<Unit> readStoredGroups(const Fields& fields, LegacyQub& qub)
{
    const int groups = fields.at<std::int16_t>(wide::dynamicCount);
    // Keeps the loop below inside the level table. A sample's own group number is not checked
    // here; one above the group count is passed over when the selection is built.
    if (groups < 0 || groups > newSampleLimit)
        return failure(ErrorCode::ModelInvalid, "dynamic_count=", groups, " outside 0..384");
    for (std::size_t i = 0; i < static_cast<std::size_t>(groups); ++i)
        qub.dynamicLevels.push_back(fields.at<float>(wide::dynamicLevel, i));
    for (std::size_t i = 0; i < qub.articulationNames.size(); ++i)
        qub.articulationNames[i] = fields.text(wide::articulationName + i * nameBytes);
    for (std::size_t i = 0; i < qub.samples.size(); ++i) {
        qub.samples[i].dynamicPart = fields.at<std::int16_t>(wide::dynamicPart, i);
        qub.samples[i].hand = fields.byte(wide::hand, i);
    }
    return Unit{};
}

void readRooms(const Fields& fields, LegacyQub& qub)
{
    const bool narrow = qub.version == V34;
    for (std::size_t room = 0; room < legacyRooms; ++room) {
        qub.roomNames[room] = fields.text((narrow ? rooms::name34 : rooms::name35) + room * roomNameBytes);
        qub.roomLevel[room] = fields.at<float>(narrow ? rooms::level34 : rooms::level35, room);
    }
    for (std::size_t i = 0; i < qub.samples.size(); ++i) {
        LegacySample& sample = qub.samples[i];
        sample.roomSlot = fields.byte(rooms::slot, i);
        // The room count is not stored; it is the highest slot in use by a sample.
        qub.roomCount = std::max<int>(qub.roomCount, fields.at<std::int8_t>(rooms::slot, i));
        for (std::size_t room = 0; room < legacyRooms; ++room) {
            const std::size_t entry = i * legacyRooms + room;
            sample.roomUsed[room] = fields.flag(rooms::used, entry);
            sample.roomLookup[room] =
                narrow ? fields.at<std::int8_t>(rooms::lookup, entry) : fields.at<std::int32_t>(rooms::lookup, entry);
        }
    }
    // Room arrays count from 0, so index `roomCount` is the first place after the rooms in use.
    // With one room, that is index 1: it gets full level and the direct mark. This overwrites the
    // level read above and so has to come after it.
    if (qub.roomCount == 1 || qub.roomCount == 2) {
        qub.roomLevel[static_cast<std::size_t>(qub.roomCount)] = 1.0f;
        qub.directAt[static_cast<std::size_t>(qub.roomCount)] = true;
    }
}

// Has to follow the wide layout, whose articulation it clamps and whose override level it
// replaces.
void readExtension(const Fields& fields, LegacyQub& qub)
{
    if (qub.legacyProps)
        qub.groupingThresholdDb = fields.at<double>(extension::groupingThresholdDb);
    for (std::size_t i = 0; i < qub.samples.size(); ++i) {
        LegacySample& sample = qub.samples[i];
        sample.codec = static_cast<LegacyCodec>(fields.byte(extension::codec, i));
        sample.payloadBytes = fields.at<std::uint32_t>(extension::payloadBytes, i);
        sample.storedCrc = fields.at<std::uint32_t>(extension::crc32, i);
        if (qub.legacyProps) {
            // An articulation of 0 becomes 1, so that each sample belongs to an articulation that
            // exists.
            sample.articulation = std::clamp(sample.articulation, 1, legacyArticulations);
            sample.useLevelOverride = fields.flag(extension::useLevelOverride, i);
            sample.levelOverride = fields.level(extension::levelOverride, i);
        }
    }
}

void giveDefaultNames(LegacyQub& qub)
{
    // Set before parsing, so that these names remain wherever a layout stores none: old layouts
    // have neither kind, and versions 3.2 and 3.3 have no room names.
    for (std::size_t i = 0; i < qub.articulationNames.size(); ++i)
        qub.articulationNames[i] = std::to_string(i + 1);
    for (std::size_t i = 0; i < qub.roomNames.size(); ++i)
        qub.roomNames[i] = "Room " + std::to_string(i + 1);
}

} // namespace

std::size_t legacyHeaderBytes(LegacyVersion version)
{
    // Indexed by the enumerator's value. Entries three and four are equal, and that size is also
    // the offset at which the room tables of version 3.4 start.
    constexpr std::array<std::size_t, 7> sizes{2893, 5184, 36579, 36579, 39379, 42844, 47729};
    return sizes[static_cast<std::size_t>(version)];
}

bool storesNoGroups(const LegacyQub& qub)
{
    return isOldLayout(qub.version) || qub.legacyProps;
}

Result<LegacyQub> parseLegacyHeader(LegacyVersion version, ByteSpan header)
{
    const Fields fields(header);
    LegacyQub qub;
    qub.version = version;
    giveDefaultNames(qub);
    // Comes first because `legacyProps` decides how the sample count is limited and whether stored
    // groups are read at all.
    if (version == V40) {
        BT6_TRY(checkExtension(fields));
        qub.legacyProps = fields.flag(extension::legacyProps);
    }

    BT6_TRY_VALUE(count, readSampleCount(fields, qub));
    qub.samples.resize(count);
    if (isOldLayout(version))
        readOldLayout(fields, qub);
    else
        readWideLayout(fields, qub);
    if (!storesNoGroups(qub)) {
        BT6_TRY(readStoredGroups(fields, qub));
        if (version >= V34)
            readRooms(fields, qub);
    }
    if (version == V40)
        readExtension(fields, qub);

    // Taken last, when all layers have set their articulations. A set that uses only articulation
    // 1 counts as having none, and grouping then treats all its samples alike.
    qub.hasArticulations =
        std::ranges::any_of(qub.samples, [](const auto& sample) { return sample.articulation >= 2; });
    return qub;
}

} // namespace bt6::fmt
