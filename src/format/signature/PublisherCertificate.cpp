/*
 * Reads a publisher's certificate from a set's metadata and checks it against a root key.
 * readPublisherCertificate only establishes that the fields are well formed; trust comes from
 * checkCertificate, which verifies the root signature and the validity period. The signed bytes
 * are rebuilt from the parsed fields through certificateBody and rootSignedMessage, so signing and
 * checking must use the same encoding.
 */
#include "format/signature/PublisherCertificate.h"

#include "format/cbor/SealedMap.h"
#include "format/signature/SchemeLabel.h"

namespace bt6::fmt {
namespace {

using namespace cbor;

constexpr SchemeLabel rootLabel{"brontal6/pub-cert/v1"};
// The label's 20 characters are counted without the terminating zero. rootSignedMessage relies on
// the object's size being the label's length when it reserves memory.
static_assert(sizeof(rootLabel) == 20);

constexpr std::size_t maxTextBytes = 160;

// Runs both after reading and again in checkCertificate, which may be handed a certificate built
// some other way. The name may be empty, but the id may not. Equal bounds are refused, although
// each bound counts as valid.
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
    // The fields are listed in the order of the keys in certificateBody, with the root signature
    // after them. Keep the two lists in step.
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
    Bytes message = rootSignedMessage(certificate);
    // The signature is judged before the dates, so a validity error is reported only for a
    // certificate the root key did sign.
    const bool trusted = ed25519Verify(message, rootKey, certificate.root_sig);
    wipe(message.data(), message.size());
    if (!trusted)
        return failure(ErrorCode::CertificateUntrusted, "publisher cert '", certificate.publisher_id,
                       "' is not signed by the trusted root");
    // Both ends are inclusive: with the bounds 100 and 200, time 200 passes and 201 fails.
    if (time < certificate.valid_from || time > certificate.valid_until)
        return failure(ErrorCode::CertificateValidity, "publisher cert '", certificate.publisher_id, "' validity [",
                       certificate.valid_from, ",", certificate.valid_until, "] does not cover the verification time ",
                       time);
    return Unit{};
}

// The root signature is left out because it cannot cover itself. Changing a key, an encoding or
// the set of fields here makes existing root signatures fail.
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
    // Hashing the body gives the message a fixed length, 20 label bytes and 32 digest bytes. The
    // label keeps a signature made for a certificate from passing as one made over a file.
    const Digest256 body = blake2b256(encodeMap(certificateBody(certificate)));
    Bytes message;
    message.reserve(sizeof(rootLabel) + body.size());
    rootLabel.appendTo(message);
    putBytes(message, body);
    return message;
}

} // namespace bt6::fmt
