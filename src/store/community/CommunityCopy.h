#pragma once

#include "core/Result.h"
#include "format/Qub6ReaderPolicy.h"
#include "store/community/CommunityRecord.h"

#include <functional>
#include <string>

namespace bt6::fmt {
struct Qub6Model;
}

namespace bt6::fmt::community {

/// The most that a copy's encoded metadata may take, for it to end within the first 64 KiB.
inline constexpr std::uint64_t maxCopyMtadBytes = 65444;

/// The superblock flag of a set file that the store encrypted. The container knows no such flag and refuses to open
/// a file with it; the community checks for it first, to say why.
inline constexpr std::uint32_t encryptedStoreFlag = 1u << 1;

/// Whether the 64 bytes are a superblock (magic, major version 1 and checksum) with the encrypted flag set.
bool isEncryptedStoreSuperblock(ByteSpan superblock);

/// The same, of the first 64 bytes of a file; false when there are fewer.
bool isEncryptedStoreFile(const std::string& path);

/// Writes a copy of a set file for the community: the same audio, the metadata through the caller's edit, no
/// publisher certificate, and the community record at key 27. Refuses an encrypted store set and a destination that
/// is the source. The source is only read; a failure before the write leaves the destination as it was. Not the
/// audio thread.
Result<Unit> writeCommunityCopy(const std::string& source, const std::string& destination,
    const CommunityRecord& record, const Qub6ReaderPolicy& policy,
    const std::function<Result<Unit>(Qub6Model&)>& edit);

} // namespace bt6::fmt::community
