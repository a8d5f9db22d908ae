#pragma once

#include "format/container/Directory.h"
#include "format/model/Mtad.h"
#include "format/signature/Provenance.h"
#include "format/signature/SignRecord.h"

namespace bt6::fmt {

struct ChainInputs {
    const Mtad& mtad;
    ByteSpan coverage; ///< Of the file as it is now.
    const SignRecord& sign;
    PublicKey rootKey{};
};

/// Follows the chain from the root key through the certificate to the file's chunks.
/// The certificate is judged at the moment of signing, so a set outlives its publisher's certificate.
Result<Provenance> verifyChain(const ChainInputs& inputs);

/// `verifyChain` for a file's signature slot and directory, under the policy's root key.
Result<Provenance> verifySignatureSlot(ByteSpan slot, const Mtad& mtad, std::span<const DirEntry> entries,
                                       const Qub6ReaderPolicy& policy);

} // namespace bt6::fmt
