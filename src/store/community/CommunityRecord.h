#pragma once

#include "core/Result.h"
#include "format/cbor/MetaEntry.h"

#include <cstdint>
#include <string>
#include <variant>

namespace bt6::fmt {
struct Mtad;
}

// The community record that a shared or downloaded set carries at metadata key 27: a canonical CBOR map of the
// id, the sharer's handle, the version and the share time, with any other keys kept as they were. Pure functions;
// any thread.
namespace bt6::fmt::community {

struct CommunityRecord {
    std::string id;
    std::string handle;
    std::uint64_t version = 1;
    std::uint64_t sharedAt = 0; ///< seconds since 1970
    MetaEntries extra;

    bool operator==(const CommunityRecord&) const = default;
};

/// No record, a readable one, or a damaged one (code 26).
struct CommunityRecordRead {
    enum class State : std::uint8_t { None, Valid, Invalid };
    State state = State::None;
    CommunityRecord record;
    Error error;
};

Result<Unit> validateCommunityRecord(const CommunityRecord& record);
Result<Bytes> encodeCommunityRecord(const CommunityRecord& record);
Result<CommunityRecord> decodeCommunityRecord(ByteSpan bytes);

/// The first key-27 entry of a file's metadata entries, decoded.
CommunityRecordRead findCommunityRecord(const MetaEntries& entries);

/// Puts the record at key 27 of the metadata, in place of the first one or in key order.
Result<Unit> setCommunityRecord(Mtad& mtad, const CommunityRecord& record);
Result<Unit> setCommunityRecord(MetaEntries& entries, const CommunityRecord& record);

} // namespace bt6::fmt::community

namespace bt6::core::store::community {

/// The community record in the head of a set file. Not the audio thread.
fmt::community::CommunityRecordRead readCommunityRecord(const std::string& path);

} // namespace bt6::core::store::community
