#include "store/community/CommunityCopy.h"

#include "format/Qub6File.h"
#include "format/Qub6Writer.h"
#include "format/model/Mtad.h"

#include <algorithm>

namespace bt6::fmt::community {

Result<Unit> writeCommunityCopy(const std::string& source, const std::string& destination,
    const CommunityRecord& record, const Qub6ReaderPolicy& policy,
    const std::function<Result<Unit>(Qub6Model&)>& edit)
{
    if (destination == source)
        return failWith(ErrorCode::ModelInvalid, "community copy: the destination is the source file");
    BT6_TRY(encodeCommunityRecord(record));
    // The container refuses every superblock flag it does not know, an encrypted store set's among them, so such a
    // file fails to open below with the reader's own error.
    BT6_TRY_VALUE(file, Qub6File::open(source, policy));
    Qub6Model model = file.model();
    std::erase_if(model.mtad.extras, [](const MetaEntry& entry) { return entry.key == publisherCertificateKey; });
    if (edit)
        BT6_TRY(edit(model));
    BT6_TRY(setCommunityRecord(model.mtad, record));
    const auto encoded = encodeMtad(model.mtad);
    if (encoded.size() > maxCopyMtadBytes)
        return failWith(ErrorCode::MtadTooLarge,
            "community copy: MTAD would be " + std::to_string(encoded.size()) + " bytes; the cap is "
                + std::to_string(maxCopyMtadBytes) + " (superblock and MTAD end within the first 64 KiB)");
    return rewriteQub6Metadata(destination, RewriteSource{source, model, policy});
}

} // namespace bt6::fmt::community
