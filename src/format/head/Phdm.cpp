/*
 * Writes and reads a binary table made of a 12-byte header and rows, each with a 32-byte header
 * and an optional packed descriptor. decodePhdm walks the table with one cursor: readRow checks a
 * row's own fields, then unpackDescriptor looks into the payload, if there is one. encodePhdm
 * builds the table with appendRow and passes it through decodePhdm before returning it. Both
 * directions keep a set of the ids seen, so that no id occurs twice.
 */
#include "format/head/Phdm.h"

#include "format/Failure.h"
#include "format/container/AncillaryChunk.h"
#include "format/model/Summ.h"

#include <set>

namespace bt6::fmt {
namespace {

constexpr std::uint32_t tableMagic = fourCc("BTAM");
constexpr std::uint32_t tableVersion = 1;
constexpr std::size_t tableHeaderBytes = 12;
constexpr std::size_t rowHeaderBytes = 32;
constexpr std::uint8_t maxRowKind = 3;
constexpr std::size_t uidSlots = 2;
constexpr std::size_t extraWordOffset = 12;
// The word at 12 ends at byte 16, so a shorter payload cannot hold it.
constexpr std::size_t minPackedDescriptorBytes = extraWordOffset + sizeof(std::uint32_t);

enum Fault {
    RowCountToEncode = 8230,
    RowToEncode = 8231,
    PayloadPresenceToEncode = 8232,
    TooLargeToEncode = 8233,
    TableSize = 8234,
    MagicOrVersion = 8235,
    RowCount = 8236,
    RowTruncated = 8237,
    RowHeader = 8238,
    ListedUid = 8239,
    UnusedUidSlot = 8240,
    PayloadLength = 8241,
    PayloadPresence = 8242,
    SampleBlockCount = 8243,
    DescriptorMalformed = 8244,
    UidsWithoutPayload = 8245,
    TrailingBytes = 8246,
};

using IdSet = std::set<std::uint64_t>;

bool payloadSuitsKind(const PhdmRow& row)
{
    // Kind 0 requires a payload and the other kinds forbid one. For kind 2 with no bytes, true !=
    // false holds.
    return row.payload.empty() != (row.kind == measuredRowKind);
}

Result<Unit> appendRow(Bytes& table, const PhdmRow& row, IdSet& ids)
{
    // All checks come before the first write, so a refused row adds nothing to the table.
    if (!ids.insert(row.id).second || row.kind > maxRowKind || row.uids.size() > uidSlots)
        return numberedFailure(RowToEncode);
    if (!payloadSuitsKind(row))
        return numberedFailure(PayloadPresenceToEncode);
    if (row.payload.size() > maxPackedDescriptorBytes ||
        table.size() + rowHeaderBytes + row.payload.size() > maxAncillaryBytes)
        return numberedFailure(TooLargeToEncode);

    putU64LE(table, row.id);
    putU8(table, row.kind);
    putU8(table, static_cast<std::uint8_t>(row.uids.size()));
    putU16LE(table, 0);
    putU32LE(table, static_cast<std::uint32_t>(row.payload.size()));
    // Both slots are written even when unused, which keeps the row header at 8 + 1 + 1 + 2 + 4 +
    // 16 = 32 bytes.
    for (std::size_t slot = 0; slot < uidSlots; ++slot)
        putU64LE(table, slot < row.uids.size() ? row.uids[slot] : 0);
    putBytes(table, row.payload);
    return Unit{};
}

Result<std::vector<std::uint64_t>> readUids(ByteCursor& in, std::size_t count)
{
    std::vector<std::uint64_t> uids;
    // Reads both slots whatever the count, so that the cursor ends at the payload. Slots past the
    // count must hold zero, used ones a non-zero uid, and the second must differ from the first.
    for (std::size_t slot = 0; slot < uidSlots; ++slot) {
        const std::uint64_t uid = in.u64();
        if (slot >= count && uid != 0)
            return numberedFailure(UnusedUidSlot);
        if (slot >= count)
            continue;
        if (uid == 0 || (slot > 0 && uid == uids.front()))
            return numberedFailure(ListedUid, ErrorCode::UidLaw);
        uids.push_back(uid);
    }
    return uids;
}

Result<PhdmRow> readRow(ByteCursor& in, IdSet& ids)
{
    if (in.remaining() < rowHeaderBytes)
        return numberedFailure(RowTruncated);
    const std::uint64_t id = in.u64();
    const std::uint8_t kind = in.u8();
    const std::uint8_t uidCount = in.u8();
    const std::uint16_t reserved = in.u16();
    const std::uint32_t length = in.u32();
    // A count above two must stop here, as readUids looks at two slots only.
    if (!ids.insert(id).second || kind > maxRowKind || uidCount > uidSlots || reserved != 0)
        return numberedFailure(RowHeader);
    BT6_TRY_VALUE(uids, readUids(in, uidCount));
    if (length > maxPackedDescriptorBytes || length > in.remaining())
        return numberedFailure(PayloadLength);

    const ByteSpan payload = in.bytes(length);
    PhdmRow row{id, kind, uids, Bytes(payload.begin(), payload.end())};
    if (!payloadSuitsKind(row))
        return numberedFailure(PayloadPresence);
    if (row.payload.empty() && !row.uids.empty())
        return numberedFailure(UidsWithoutPayload);
    return row;
}

Result<Unit> unpackDescriptor(PhdmRecord& record, const lib::DescriptorInterpreter* interpreter)
{
    if (record.payload.size() < minPackedDescriptorBytes)
        return numberedFailure(DescriptorMalformed);
    // Read before the interpreter test, so callers without one still get this word.
    record.extra = readU32(record.payload.data() + extraWordOffset);
    if (interpreter == nullptr)
        return Unit{};

    const auto outline = interpreter->extractDescriptor(record.payload);
    if (!outline)
        return numberedFailure(DescriptorMalformed);
    if (outline->sampleBlocks != record.uids.size())
        return numberedFailure(SampleBlockCount);
    record.features = outline->features;
    record.classCode = lib::drumTypeOfMeasurementClass(outline->measurementClass);
    return Unit{};
}

} // namespace

Result<Bytes> encodePhdm(std::span<const PhdmRow> rows, const lib::DescriptorInterpreter* interpreter)
{
    if (rows.empty() || rows.size() > maxMeasuredArticulations)
        return numberedFailure(RowCountToEncode);
    Bytes table;
    putU32LE(table, tableMagic);
    putU32LE(table, tableVersion);
    putU32LE(table, static_cast<std::uint32_t>(rows.size()));
    IdSet ids;
    for (const PhdmRow& row : rows)
        BT6_TRY(appendRow(table, row, ids));
    // Catches what appendRow lets through: zero or repeated uids, uids without a payload, and
    // descriptors that are too short or that the interpreter refuses.
    BT6_TRY(decodePhdm(table, interpreter));
    return table;
}

Result<std::vector<PhdmRecord>> decodePhdm(ByteSpan table, const lib::DescriptorInterpreter* interpreter)
{
    if (table.size() < tableHeaderBytes || table.size() > maxAncillaryBytes)
        return numberedFailure(TableSize);
    ByteCursor in{table};
    if (in.u32() != tableMagic || in.u32() != tableVersion)
        return numberedFailure(MagicOrVersion);
    const std::uint32_t rowCount = in.u32();
    // A row takes at least 32 bytes. With 100 left, 100 / 32 = 3, so a count of 4 is refused
    // before any row is read.
    if (rowCount == 0 || rowCount > maxMeasuredArticulations || in.remaining() / rowHeaderBytes < rowCount)
        return numberedFailure(RowCount);

    std::vector<PhdmRecord> records;
    // Each pass adds one record or returns, so the loop ends. The ids are kept across passes to
    // find repeats between rows.
    for (IdSet ids; records.size() < rowCount;) {
        BT6_TRY_VALUE(row, readRow(in, ids));
        PhdmRecord& record = records.emplace_back(PhdmRecord{std::move(row)});
        if (record.payload.empty())
            continue;
        // The cursor stands behind the payload here. For a first row with 100 bytes, 12 + 32 + 100
        // = 144, less 100, gives 44.
        record.payloadOffset = static_cast<std::uint32_t>(in.position() - record.payload.size());
        BT6_TRY(unpackDescriptor(record, interpreter));
    }
    if (in.remaining() != 0)
        return numberedFailure(TrailingBytes);
    return records;
}

} // namespace bt6::fmt
