#pragma once

#include "format/model/Mtad.h"

namespace bt6::fmt {

/// The root key's word that a public key belongs to a publisher. A signed set carries it in its metadata.
struct PublisherCertificate {
    std::string publisher_id;
    std::string name;
    PublicKey pubkey{};
    std::uint64_t valid_from = 0; ///< Unix seconds; both bounds count as valid.
    std::uint64_t valid_until = 0;
    Signature root_sig{};
};

/// Nothing when the set carries no certificate.
Result<std::optional<PublisherCertificate>> readPublisherCertificate(const Mtad& mtad);

Result<Unit> checkCertificate(const PublisherCertificate& certificate, const PublicKey& rootKey, std::uint64_t time);

/// The certificate's keys but the root signature.
MetaEntries certificateBody(const PublisherCertificate& certificate);

/// What the root key signs.
Bytes rootSignedMessage(const PublisherCertificate& certificate);

} // namespace bt6::fmt
