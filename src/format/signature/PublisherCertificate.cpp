#include "format/signature/PublisherCertificate.h"

#include "format/cbor/SealedMap.h"

namespace bt6::fmt {
namespace {

using namespace cbor;

constexpr std::string_view rootLabel = "brontal6/pub-cert/v1";
static_assert(rootLabel.size() == 20);

constexpr std::size_t maxTextBytes = 160;

Result<Unit> checkCertificateFields(const PublisherCertificate& certificate)
{
    if (certificate.publisher_id.empty())
        return failure(ErrorCode::CertificateInvalid, "publisher cert: empty publisher_id");
    if (certificate.publisher_id.size() > maxTextBytes || certificate.name.size() > maxTextBytes)
        return failure(ErrorCode::CertificateInvalid, "publisher cert: id/name exceed ", maxTextBytes, " bytes");
    if (certificate.valid_until <= certificate.valid_from)
        return failure(ErrorCode::CertificateInvalid, "publisher cert: valid_until ", certificate.valid_until,
                       " is not after valid_from ", certificate.valid_from);
    return Unit{};
}

} // namespace

Result<std::optional<PublisherCertificate>> readPublisherCertificate(const Mtad& mtad)
{
    const MetaEntry* entry = findExtra(mtad.extras, publisherCertificateKey);
    if (entry == nullptr)
        return std::nullopt;

    PublisherCertificate certificate;
    BT6_TRY(
        readSealedMap(entry->value, ErrorCode::CertificateInvalid, "publisher cert",
                      {readInto(certificate.publisher_id, asTextString()), readInto(certificate.name, asTextString()),
                       readInto(certificate.pubkey, asFixedBytes<sizeof(PublicKey)>("publisher cert: pubkey")),
                       readInto(certificate.valid_from, asUnsigned()), readInto(certificate.valid_until, asUnsigned()),
                       readInto(certificate.root_sig, asFixedBytes<sizeof(Signature)>("publisher cert: root_sig"))}));
    BT6_TRY(checkCertificateFields(certificate));
    return certificate;
}

Result<Unit> checkCertificate(const PublisherCertificate& certificate, const PublicKey& rootKey, std::uint64_t time)
{
    BT6_TRY(checkCertificateFields(certificate));
    if (!ed25519Verify(rootSignedMessage(certificate), rootKey, certificate.root_sig))
        return failure(ErrorCode::CertificateUntrusted, "publisher cert '", certificate.publisher_id,
                       "' is not signed by the trusted root");
    if (time < certificate.valid_from || time > certificate.valid_until)
        return failure(ErrorCode::CertificateValidity, "publisher cert '", certificate.publisher_id, "' validity [",
                       certificate.valid_from, ",", certificate.valid_until, "] does not cover the verification time ",
                       time);
    return Unit{};
}

MetaEntries certificateBody(const PublisherCertificate& certificate)
{
    return {{1, encodeText(certificate.publisher_id)},
            {2, encodeText(certificate.name)},
            {3, encodeBytes(certificate.pubkey)},
            {4, encodeUnsigned(certificate.valid_from)},
            {5, encodeUnsigned(certificate.valid_until)}};
}

Bytes rootSignedMessage(const PublisherCertificate& certificate)
{
    Bytes message;
    putText(message, rootLabel);
    putBytes(message, blake2b256(encodeMap(certificateBody(certificate))));
    return message;
}

} // namespace bt6::fmt
