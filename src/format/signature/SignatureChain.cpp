/*
 * Decides whether a signed set is still what its publisher signed. trustedCertificate first ties
 * the publisher's key to the root key; verifyChain then uses that key on the file's signature and
 * compares the stored transcript with the live one. Failures come back as errors, and only a full
 * pass yields a Provenance.
 */
#include "format/signature/SignatureChain.h"

#include "format/Failure.h"
#include "format/signature/Coverage.h"
#include "format/signature/PublisherCertificate.h"
#include "format/signature/RootKey.h"

#include <algorithm>

namespace bt6::fmt {
namespace {

Result<PublisherCertificate> trustedCertificate(const ChainInputs& inputs)
{
    BT6_TRY_VALUE(certificate, readPublisherCertificate(inputs.mtad));
    if (!certificate)
        return failure(ErrorCode::CertificateMissing, "SIGNED file carries no publisher certificate (MTAD key 15)");
    if (inputs.sign.publisher_id != certificate->publisher_id)
        return failure(ErrorCode::CertificateInvalid, "SIGN publisher_id '", inputs.sign.publisher_id,
                       "' does not match the certificate's '", certificate->publisher_id, "'");
    // The signing time used here is itself confirmed only later, when verifyChain checks the
    // signature that covers it.
    BT6_TRY(checkCertificate(*certificate, inputs.rootKey, inputs.sign.signed_at));
    return *certificate;
}

} // namespace

Result<Provenance> verifyChain(const ChainInputs& inputs)
{
    BT6_TRY_VALUE(certificate, trustedCertificate(inputs));

    const SignRecord& sign = inputs.sign;
    const bool unchanged = std::ranges::equal(inputs.coverage, sign.records);
    // Verifies over the stored transcript, not the live one. A file altered after signing
    // therefore still passes this step, and the change can be named below instead of being
    // reported as a bad signature.
    Bytes message = signedMessage(sign.records, sign.signed_at);
    const bool verifies = ed25519Verify(message, certificate.pubkey, sign.signature);
    wipe(message.data(), message.size());
    if (!verifies)
        return failure(ErrorCode::SignatureInvalid, "file signature by '", certificate.publisher_id,
                       unchanged ? "' does not verify over the transcript (wrong key or forged signature)"
                                 : "' verifies neither over the live directory nor over its own stored transcript");
    // Reached only with a genuine stored transcript that differs from the live one, which
    // explainCoverageDifference requires.
    if (!unchanged)
        return explainCoverageDifference(sign.records, inputs.coverage);
    return Provenance::verified(certificate.publisher_id, certificate.name);
}

Result<Provenance> verifySignatureSlot(ByteSpan slot, const Mtad& mtad, std::span<const DirEntry> entries,
                                       const Qub6ReaderPolicy& policy)
{
    BT6_TRY_VALUE(sign, parseSignatureSlot(slot));
    // The temporary coverage lives until verifyChain returns, so the span to it stays valid
    // throughout the call.
    return verifyChain({mtad, buildCoverage(entries), sign, policy.trustRoot.value_or(publisherRootKey())});
}

} // namespace bt6::fmt
