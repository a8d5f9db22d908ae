/*
 * Writes a shareable copy of a set file and tells whether a file is an encrypted store set.
 * writeCommunityCopy does its checks first, changes a copy of the model in memory, and hands
 * source and model to rewriteQub6Metadata as the last step, so an earlier failure writes nothing.
 * isEncryptedStoreFile reads the head of a file and leaves the judgement to
 * isEncryptedStoreSuperblock.
 */
#include "store/community/CommunityCopy.h"

#include "format/Qub6File.h"
#include "format/Qub6Writer.h"
#include "format/container/Superblock.h"
#include "format/model/Mtad.h"
#include "platform/Files.h"

#include <algorithm>

namespace bt6::fmt::community {

bool isEncryptedStoreSuperblock(ByteSpan superblock)
{
    if (superblock.size() < superblockBytes || !startsWithSampleSetMagic(superblock))
        return false;
    const auto unpacked = unpackSuperblock(superblock.first(superblockBytes));
    // The flag counts only once checksum and major version agree, since the bits of a damaged or
    // foreign header mean nothing.
    return unpacked.crcMatches && unpacked.fields.format_major == supportedFormatMajor
        && (unpacked.fields.flags & encryptedStoreFlag) != 0;
}

bool isEncryptedStoreFile(const std::string& path)
{
    const auto file = fs::openForRead(path);
    if (!file)
        return false;
    std::uint8_t head[superblockBytes] = {};
    return std::fread(head, 1, sizeof head, file.get()) == sizeof head
        && isEncryptedStoreSuperblock(ByteSpan(head, sizeof head));
}

Result<Unit> writeCommunityCopy(const std::string& source, const std::string& destination,
    const CommunityRecord& record, const Qub6ReaderPolicy& policy,
    const std::function<Result<Unit>(Qub6Model&)>& edit)
{
    if (destination == source)
        return failWith(ErrorCode::ModelInvalid, "community copy: the destination is the source file");
    // The encoded bytes are dropped; the call is there for its error, so a bad record stops the
    // work before any file is opened.
    BT6_TRY(encodeCommunityRecord(record));
    if (isEncryptedStoreFile(source))
        return failWith(ErrorCode::Unsupported, "community copy: an encrypted Store QUB cannot be shared");
    BT6_TRY_VALUE(file, Qub6File::open(source, policy));
    Qub6Model model = file.model();
    std::erase_if(model.mtad.extras, [](const MetaEntry& entry) { return entry.key == publisherCertificateKey; });
    if (edit)
        BT6_TRY(edit(model));
    // Comes after the edit, so the edit cannot replace or remove the record.
    BT6_TRY(setCommunityRecord(model.mtad, record));
    const auto encoded = encodeMtad(model.mtad);
    if (encoded.size() > maxCopyMtadBytes)
        return failWith(ErrorCode::MtadTooLarge,
            "community copy: MTAD would be " + std::to_string(encoded.size()) + " bytes; the cap is "
                + std::to_string(maxCopyMtadBytes) + " (superblock and MTAD end within the first 64 KiB)");
    return rewriteQub6Metadata(destination, RewriteSource{source, model, policy});
}

} // namespace bt6::fmt::community
