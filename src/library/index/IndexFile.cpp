/*
 * Writes index records to bytes and reads them back. Both directions run through the same two
 * visiting functions, one for a record and one for an articulation row, so the field order is
 * stated once. A writer or reader object is passed in and handles each field by its type, while
 * `SealedList` frames the whole.
 */
#include "library/index/IndexFile.h"

#include "library/index/SealedList.h"

#include <stdexcept>

namespace bt6::lib {

using namespace fmt;

namespace {

constexpr SealedList indexFile{"BTIX\r\n\x1A\n", 1, "index file"};

/// The stored order, for the writer and the reader alike.
void visitRecord(auto& record, auto& visit)
{
    // No names or tags are stored with the fields. Adding, moving or retyping one changes the
    // layout, and bytes written before no longer fit.
    visit(record.path, record.name, record.label, record.drumType, record.kind, record.publisherKind, record.fileBytes,
          record.fileTime, record.fingerprint, record.measurementPath, record.measurementBytes, record.measurementTime,
          record.measurementFingerprint, record.fileWriteTime, record.dynamicsCount, record.articulationCount,
          record.roundRobinCount, record.hasFeatures, record.features, record.mapPoint.x, record.mapPoint.y,
          record.articulationMask, record.previewCount);
}

void visitArticulation(auto& row, auto& visit)
{
    visit(row.id, row.name, row.isDefault, row.kind, row.features, row.x, row.y, row.characterBits, row.featureOffset,
          row.featureLength, row.extra);
}

struct FieldWriter {
    Bytes& out;

    // The fold over the comma runs from left to right, which the stored order depends on.
    void operator()(const auto&... fields) { (put(fields), ...); }

    void put(const std::string& text)
    {
        putU32LE(out, static_cast<std::uint32_t>(text.size()));
        putText(out, text);
    }

    template <typename Plain>
    void put(const Plain& value)
    {
        // The value is stored as it lies in memory, so a type that owns memory elsewhere must not
        // get here.
        static_assert(std::is_trivially_copyable_v<Plain>);
        putBytes(out, {reinterpret_cast<const std::uint8_t*>(&value), sizeof value});
    }
};

struct FieldReader {
    ByteCursor& in;

    void operator()(auto&... fields) { (take(fields), ...); }

    void take(std::string& text) { text = in.text(in.u32()); }
    // Has its own overload because a `bool` made from a byte other than 0 or 1 is undefined. A
    // byte of 7 reads as true.
    void take(bool& flag) { flag = in.u8() != 0; }

    template <typename Plain>
    void take(Plain& value)
    {
        value = std::bit_cast<Plain>(in.array<sizeof value>());
    }
};

bool readRecord(ByteCursor& in, IndexRecord& record)
{
    FieldReader reader{in};
    visitRecord(record, reader);
    const std::uint16_t articulations = in.u16();
    // Tested before the resize, so a damaged count cannot ask for up to 65535 rows.
    if (articulations > maxMeasuredArticulations)
        return false;
    record.articulations.resize(articulations);
    for (ArticulationMeasurement& row : record.articulations)
        visitArticulation(row, reader);
    // The raw copy accepts any byte as an enum value. A `kind` of 4, one past `Audio`, is refused
    // here.
    return record.drumType <= DrumType::Unknown && record.kind <= IndexKind::Audio &&
           record.publisherKind <= PublisherKind::Modified;
}

} // namespace

Bytes writeIndexFile(std::span<const IndexRecord> records)
{
    Bytes bytes = indexFile.begin(records.size());
    FieldWriter writer{bytes};
    for (const IndexRecord& record : records) {
        // The same limit as in `readRecord`, so nothing is written that could not be read back. It
        // also keeps the count within 16 bits.
        if (record.articulations.size() > maxMeasuredArticulations)
            throw std::length_error("an index record has more than 1024 articulations");
        visitRecord(record, writer);
        putU16LE(bytes, static_cast<std::uint16_t>(record.articulations.size()));
        for (const ArticulationMeasurement& row : record.articulations)
            visitArticulation(row, writer);
    }
    SealedList::seal(bytes);
    return bytes;
}

Result<std::vector<IndexRecord>> readIndexFile(ByteSpan bytes)
{
    std::vector<IndexRecord> records;
    // Each record is filled in place at the end of the list. After a failure the list is dropped,
    // with what was read so far.
    BT6_TRY(indexFile.read(bytes, [&](ByteCursor& in) { return readRecord(in, records.emplace_back()); }));
    return records;
}

} // namespace bt6::lib
