/*
 * Converts the community record between its struct and a CBOR map, and finds or places it among a
 * file's metadata entries. Encoding and decoding both end in the same rules, held by
 * validateCommunityRecord, so a record that breaks them is neither written nor accepted. Keys 1 to
 * 4 are typed fields; other keys pass through `extra` as raw bytes. Failures come back as results
 * with one error code and a common message prefix.
 */
#include "store/community/CommunityRecord.h"

#include "format/Qub6Head.h"
#include "format/cbor/Reader.h"
#include "format/cbor/Writer.h"
#include "format/model/Mtad.h"
#include "store/community/CommunityAddresses.h"
#include "store/community/HandleRule.h"

#include <algorithm>
#include <set>

namespace bt6::fmt::community {
namespace {

constexpr std::string_view prefix = "community record: ";

Error invalid(std::string message)
{
    return failWith(ErrorCode::ModelInvalid, std::string(prefix) + std::move(message));
}

// One value is read and nothing may follow: the bytes 01 02 hold two integers, so finish fails.
// Extra values are written out verbatim, and a second value here would shift the rest of the map.
bool isOneCanonicalValue(ByteSpan bytes)
{
    cbor::Reader reader(bytes);
    return reader.readRaw() && reader.finish();
}

} // namespace

Result<Unit> validateCommunityRecord(const CommunityRecord& record)
{
    if (!core::store::community::isCommunityId(record.id))
        return invalid("id must be 1-32 letters or digits");
    if (!isValidHandle(record.handle))
        return invalid("handle must be 1-32 characters of trimmed UTF-8 with no control characters");
    if (record.version == 0)
        return invalid("version must be at least 1");
    std::set<std::uint64_t> seen;
    for (const auto& entry : record.extra) {
        const std::string key = "key " + std::to_string(entry.key);
        // The encoder writes these four from the struct, so an extra with such a number would give
        // the map a duplicate key. Key 0 and keys from 5 up are free.
        if (entry.key >= 1 && entry.key <= 4)
            return invalid(key + " is a typed field");
        if (!seen.insert(entry.key).second)
            return invalid(key + " appears twice");
        if (!isOneCanonicalValue(entry.value))
            return invalid(key + " is not one canonical value");
    }
    return Unit{};
}

Result<Bytes> encodeCommunityRecord(const CommunityRecord& record)
{
    BT6_TRY(validateCommunityRecord(record));
    MetaEntries entries{{1, cbor::encodeText(record.id)}, {2, cbor::encodeText(record.handle)},
        {3, cbor::encodeUnsigned(record.version)}, {4, cbor::encodeUnsigned(record.sharedAt)}};
    entries.insert(entries.end(), record.extra.begin(), record.extra.end());
    // Extras may come in any order, and canonical CBOR wants its keys ascending: extras 9 and 0
    // give 0, 1, 2, 3, 4, 9.
    std::sort(entries.begin(), entries.end(), [](const MetaEntry& a, const MetaEntry& b) { return a.key < b.key; });
    cbor::Writer writer;
    writer.beginMap(entries.size());
    for (const auto& entry : entries) {
        writer.writeUnsigned(entry.key);
        // The values are CBOR already, so they go in as they are; encoding them again would wrap
        // them as data.
        writer.writeEncoded(entry.value);
    }
    return writer.take();
}

Result<CommunityRecord> decodeCommunityRecord(ByteSpan bytes)
{
    cbor::Reader reader(bytes);
    if (auto map = reader.enterMap(); !map)
        return invalid("not a CBOR map (" + map.error().message + ")");
    CommunityRecord record;
    // Indexed by key number, so slot 0 is unused.
    bool present[5] = {false, false, false, false, false};
    while (true) {
        auto key = reader.nextMapKey();
        if (!key)
            return invalid(key.error().message);
        // A failed result was handled above; an empty optional inside a good one marks the end of
        // the map.
        if (!*key)
            break;
        const std::uint64_t k = **key;
        const auto valueFailure = [&](const Error& error) {
            return invalid("key " + std::to_string(k) + ": " + error.message);
        };
        if (k == 1 || k == 2) {
            auto text = reader.readText();
            if (!text)
                return valueFailure(text.error());
            (k == 1 ? record.id : record.handle) = std::string(*text);
        } else if (k == 3 || k == 4) {
            auto number = reader.readUnsigned();
            if (!number)
                return valueFailure(number.error());
            (k == 3 ? record.version : record.sharedAt) = *number;
        } else {
            auto raw = reader.readRaw();
            if (!raw)
                return valueFailure(raw.error());
            // The raw bytes are copied so that the record doesn't depend on the input buffer, and
            // an unknown key survives a later encode unchanged.
            record.extra.push_back({k, Bytes(raw->begin(), raw->end())});
        }
        if (k >= 1 && k <= 4)
            present[k] = true;
    }
    if (auto end = reader.finish(); !end)
        return invalid("trailing bytes (" + end.error().message + ")");
    // The struct's defaults, version 1 and time 0, would pass for real values, so absence is
    // tracked apart. A map with keys 1, 2 and 4 fails with "missing key 3".
    for (int k = 1; k <= 4; ++k)
        if (!present[k])
            return invalid("missing key " + std::to_string(k));
    BT6_TRY(validateCommunityRecord(record));
    return record;
}

// The first entry with the record's key decides, even when it is damaged; later ones aren't looked
// at. Without such an entry the state stays None.
CommunityRecordRead findCommunityRecord(const MetaEntries& entries)
{
    CommunityRecordRead read;
    for (const auto& entry : entries) {
        if (entry.key != communityRecordKey)
            continue;
        auto decoded = decodeCommunityRecord(entry.value);
        if (decoded) {
            read.state = CommunityRecordRead::State::Valid;
            read.record = std::move(*decoded);
        } else {
            read.state = CommunityRecordRead::State::Invalid;
            read.error = std::move(decoded).error();
        }
        return read;
    }
    return read;
}

Result<Unit> setCommunityRecord(MetaEntries& entries, const CommunityRecord& record)
{
    // Encoded before anything is touched, so an invalid record leaves the entries as they were.
    BT6_TRY_VALUE(encoded, encodeCommunityRecord(record));
    for (auto& entry : entries)
        if (entry.key == communityRecordKey) {
            entry.value = std::move(encoded);
            return Unit{};
        }
    // Inserting before the first higher key keeps sorted entries sorted: 3 and 30 become 3, 27,
    // 30. With no higher key it goes at the end.
    const auto later = std::find_if(entries.begin(), entries.end(),
        [](const MetaEntry& entry) { return entry.key > communityRecordKey; });
    entries.insert(later, MetaEntry{communityRecordKey, std::move(encoded)});
    return Unit{};
}

Result<Unit> setCommunityRecord(Mtad& mtad, const CommunityRecord& record)
{
    return setCommunityRecord(mtad.extras, record);
}

} // namespace bt6::fmt::community

namespace bt6::core::store::community {

fmt::community::CommunityRecordRead readCommunityRecord(const std::string& path)
{
    auto head = fmt::readQub6Head(path);
    // A head that can't be read is reported as Invalid, not None, so callers can tell it from a
    // set that carries no record.
    if (!head) {
        fmt::community::CommunityRecordRead read;
        read.state = fmt::community::CommunityRecordRead::State::Invalid;
        read.error = std::move(head).error();
        return read;
    }
    return fmt::community::findCommunityRecord(head->mtad.extras);
}

} // namespace bt6::core::store::community
