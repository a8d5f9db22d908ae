/*
 * Makes a publisher and a root with random keys and signs sample sets with them. While the object
 * lives, its root key stands in for the one that was installed before. Signing goes through the
 * file twice: first the certificate, signed by the root, is written into the metadata, then the
 * set is loaded again and its entries are signed with the publisher's key.
 */
#include "support/sets/TestPublisher.h"

#include "format/Qub6File.h"
#include "format/Qub6Writer.h"
#include "format/cbor/Writer.h"
#include "format/signature/Coverage.h"
#include "format/signature/RootKey.h"
#include "support/Results.h"
#include "support/sets/SetImage.h"

#include <random>

namespace bt6::test {

using namespace fmt;

namespace {

constexpr std::uint64_t rootSignatureKey = 6;

SecretSeed randomSeed()
{
    std::random_device random;
    SecretSeed seed{};
    for (std::uint8_t& byte : seed)
        byte = static_cast<std::uint8_t>(random());
    return seed;
}

} // namespace

TestPublisher::TestPublisher(std::string_view id, std::string_view name)
    : rootSeed(randomSeed()), publisherSeed(randomSeed()), previousRoot(publisherRootKey())
{
    certificate = {std::string{id}, std::string{name}, ed25519PublicKey(publisherSeed), validFrom, validUntil};
    // The initializer list has read the previous key by now, so it is not lost.
    setPublisherRootKey(ed25519PublicKey(rootSeed));
}

TestPublisher::~TestPublisher()
{
    // Objects that overlap must go in reverse order of creation, or the last one would put back
    // the key of a root already gone.
    setPublisherRootKey(previousRoot);
}

void TestPublisher::sign(const std::string& path, std::uint64_t signedAt) const
{
    MetaEntries issued = certificateBody(certificate);
    setExtra(issued, rootSignatureKey, cbor::encodeBytes(ed25519Sign(rootSignedMessage(certificate), rootSeed)));
    Qub6Model model = valueOf(Qub6File::open(path)).model();
    setExtra(model.mtad.extras, publisherCertificateKey, cbor::encodeMap(issued));
    valueOf(rewriteQub6Metadata(path, {path, model}));

    // Loaded only after the metadata rewrite, so that the entries describe the chunks as they now
    // stand.
    SetImage image = SetImage::load(path);
    const Bytes coverage = buildCoverage(image.entries());
    image.superblockFlags |= signedFlag;
    // Kept apart from the chunks, so it is not part of its own coverage, and signing again
    // replaces it.
    image.signPayload = encodeSignPayload({.publisher_id = certificate.publisher_id,
                                           .records = coverage,
                                           .signature = ed25519Sign(signedMessage(coverage, signedAt), publisherSeed),
                                           .signed_at = signedAt});
    image.save(path);
}

Bytes encodeSignPayload(const SignRecord& sign)
{
    return cbor::encodeMap({{1, cbor::encodeUnsigned(sign.sig_version)},
                            {2, cbor::encodeText(sign.publisher_id)},
                            {3, cbor::encodeBytes(sign.records)},
                            {4, cbor::encodeBytes(sign.signature)},
                            {5, cbor::encodeUnsigned(sign.signed_at)}});
}

} // namespace bt6::test
