#include "format/Qub6File.h"
#include "format/Qub6Head.h"
#include "format/SampleSet.h"
#include "format/cbor/Writer.h"
#include "format/signature/Coverage.h"
#include "support/sets/TestPublisher.h"

#include <gmock/gmock.h>

#include <fstream>

using namespace bt6::fmt;
using namespace bt6::test;
using testing::StartsWith;
using enum ChunkType;

namespace {

std::string signedSet(const TestPublisher& publisher, std::uint64_t signedAt = TestPublisher::validFrom)
{
    const std::string path = SampleSet::everything().write();
    publisher.sign(path, signedAt);
    return path;
}

void editSignRecord(SetImage& image, const std::function<void(SignRecord&)>& edit)
{
    SignRecord sign = valueOf(parseSignPayload(*image.signPayload));
    edit(sign);
    image.signPayload = encodeSignPayload(sign);
}

} // namespace

TEST(SignedSet, ShowsItsPublisherToBothReaders)
{
    for (const auto& [id, badge] : {std::pair{factoryPublisherId, "FACTORY"}, {"org.example", "Test Drums ✓"}}) {
        const TestPublisher publisher{id};
        const std::string path = signedSet(publisher);
        for (const Provenance& provenance :
             {valueOf(Qub6File::open(path)).provenance(), valueOf(readQub6Head(path)).provenance}) {
            EXPECT_EQ(provenance.badge, badge);
            EXPECT_EQ(provenance.publisherId, id);
        }
    }
}

TEST(SignedSet, TellsWhatWasDoneToIt)
{
    const std::tuple<void (*)(SetImage&), int, const char*> cases[] = {
        {[](SetImage& i) { i.chunks.push_back({XTRA}); }, 42,
         "chunk 'XTRA' uid 0 was added after signing (unsigned chunk)"},
        {[](SetImage& i) { i.remove(LGCY); }, 43, "signed chunk 'LGCY' uid 0 is missing from the file"},
        {[](SetImage& i) { i.chunk(AUDT).payload.back() ^= 1; }, 44,
         "chunk 'AUDT' uid 3: content hash differs from the signed transcript"},
        {[](SetImage& i) { std::swap(i.chunk(AUDT), i.chunks.back()); }, 45,
         "chunk order differs from the signed transcript (chunks reordered)"},
        {[](SetImage& i) { i.signPayload.reset(); }, 39, "SIGNED flag set but the signature slot is empty"},
        {[](SetImage& i) {
             i.remove(LGCY);
             editSignRecord(i, [&](SignRecord& s) { s.records = buildCoverage(i.entries()); });
         },
         41, "file signature by 'org.example' does not verify over the transcript (wrong key or forged signature)"},
        {[](SetImage& i) { editSignRecord(i, [](SignRecord& s) { ++s.signed_at; }); }, 41,
         "file signature by 'org.example' does not"},
        {[](SetImage& i) { editSignRecord(i, [](SignRecord& s) { s.records[30] ^= 1; }); }, 41,
         "file signature by 'org.example' verifies neither"},
        {[](SetImage& i) { editSignRecord(i, [](SignRecord& s) { s.publisher_id = "Org.example"; }); }, 47,
         "SIGN publisher_id 'Org.example' does not match the certificate's 'org.example'"},
    };
    const TestPublisher publisher{"org.example"};
    const SetImage original = SetImage::load(signedSet(publisher));
    for (const auto& [tamper, code, message] : cases) {
        SetImage image = original;
        tamper(image);
        const std::string path = image.save(scratchPath("tampered.qub"));
        const Error refusal = Qub6File::open(path).error();
        EXPECT_EQ(static_cast<int>(refusal.code), code);
        EXPECT_THAT(refusal.message, StartsWith(message));

        const Qub6File tolerated = valueOf(Qub6File::open(path, {.acceptBadSignature = true}));
        EXPECT_THAT(tolerated.warnings(), testing::ElementsAre(StartsWith("signature verification failed [")));
        for (const Provenance& provenance : {tolerated.provenance(), valueOf(readQub6Head(path)).provenance}) {
            EXPECT_EQ(provenance.badge, "⚠ MODIFIED");
            EXPECT_EQ(provenance.error.code, refusal.code);
        }
    }
}

TEST(SignedSet, NeedsACertificateOfTheTrustedRootThatCoveredTheSigning)
{
    TestPublisher publisher{"p"};
    EXPECT_EQ(outcomeOf(Qub6File::open(signedSet(publisher, 2000))), "ok");
    EXPECT_EQ(outcomeOf(Qub6File::open(signedSet(publisher, 2001))),
              "CertificateValidity: publisher cert 'p' validity [1000,2000] does not cover the verification time 2001");
    EXPECT_THAT(outcomeOf(Qub6File::open(signedSet(publisher, 999))), StartsWith("CertificateValidity: "));

    const std::string path = signedSet(publisher);
    for (const PublicKey& otherRoot : {publisher.certificate.pubkey, PublicKey{}})
        EXPECT_THAT(outcomeOf(Qub6File::open(path, {.trustRoot = otherRoot})), StartsWith("CertificateUntrusted: "));

    SetImage uncertified = SetImage::load(path);
    uncertified.chunks = SetImage::load(SampleSet::everything().write("plain.qub")).chunks;
    EXPECT_THAT(outcomeOf(Qub6File::open(uncertified.save(path))), StartsWith("CertificateMissing: "));

    publisher.certificate.name.resize(161, 'n');
    EXPECT_EQ(outcomeOf(Qub6File::open(signedSet(publisher))),
              "CertificateInvalid: publisher cert: id/name exceed 160 bytes");
}

TEST(SignedSet, StillVerifiesAfterRecoveryAndComesOutOfARewriteUnsigned)
{
    const TestPublisher publisher;
    const std::string path = signedSet(publisher);
    Bytes bytes = readFile(path);
    Superblock superblock = valueOf(parseSuperblock(bytes));
    superblock.dir_hash = {};
    std::ranges::copy(encodeSuperblock(superblock), bytes.begin());

    const Qub6File recovered = valueOf(Qub6File::open(writeFile(path, bytes)));
    EXPECT_EQ(recovered.directorySource(), DirectorySource::LinearScan);
    EXPECT_EQ(recovered.provenance().kind, PublisherKind::Factory);

    valueOf(rewriteQub6Metadata(path, {path, recovered.model()}));
    EXPECT_EQ(valueOf(Qub6File::open(path)).provenance().kind, PublisherKind::User);
}

TEST(SignedSet, AForgedHeadIsNotShownUnderThePublishersName)
{
    const std::pair<void (*)(SetImage&), ErrorCode> cases[] = {
        {[](SetImage& i) { i.chunk(MTAD).payload[5] = 'X'; }, ErrorCode::ChunkHashMismatch},
        {[](SetImage& i) { i.chunk(SUMM).payload[2] = 9; }, ErrorCode::ChunkHashMismatch},
        {[](SetImage& i) { i.chunk(SUMM).type = XTRA; }, ErrorCode::SignedChunkMissing},
    };
    const TestPublisher publisher;
    const std::string path = signedSet(publisher);
    const Bytes genuine = readFile(path);
    const SetImage original = SetImage::load(path);
    for (const auto& [forge, code] : cases) {
        // The forged chunks, with sound checksums, go under the genuine directory and signature.
        SetImage image = original;
        forge(image);
        Bytes bytes = genuine;
        std::ranges::copy(ByteSpan{image.bytes()}.first(image.entries()[2].offset).subspan(superblockBytes),
                          bytes.begin() + superblockBytes);
        const Provenance provenance = valueOf(readQub6Head(writeFile(path, bytes))).provenance;
        EXPECT_EQ(provenance.badge, "⚠ MODIFIED");
        EXPECT_EQ(provenance.error.code, code);
    }
}

TEST(SignatureSlot, HoldsExactlyOneWellFormedRecord)
{
    const auto parse = [](const Bytes& payload, std::uint64_t uid = 0, std::uint8_t trailing = 0) {
        Bytes slot;
        appendChunk(slot, SIGN, 0, uid, payload);
        slot.push_back(trailing);
        return outcomeOf(parseSignatureSlot(slot));
    };
    const Bytes valid = encodeSignPayload({.publisher_id = "p", .records = Bytes(80)});
    EXPECT_EQ(parse(valid), "ok");
    EXPECT_EQ(parse(valid, 1), "SignatureSlotInvalid: SIGN chunk must be ancillary with uid 0 (flags=0 uid=1)");
    EXPECT_EQ(parse(valid, 0, 1), "SignatureSlotInvalid: signature slot carries non-zero bytes past the SIGN chunk");
    EXPECT_EQ(parse(hex("a4 01 01 02 60 03 40 05 00")), "SignPayloadInvalid: SIGN payload: missing key 4");
    EXPECT_EQ(parse(hex("a1 06 00")), "SignPayloadInvalid: SIGN payload: unknown key 6");
    EXPECT_EQ(parse(hex("a1 02 00")), "SignPayloadInvalid: expected text string");
    EXPECT_EQ(parse(hex("a1 04 41 00")), "SignPayloadInvalid: SIGN payload: signature must be 64 bytes (got 1)");
    EXPECT_EQ(parse(encodeSignPayload({.publisher_id = "p", .records = Bytes(81)})),
              "SignPayloadInvalid: SIGN payload: records length 81 is not a positive multiple of 40");
}

TEST(SignatureScheme, KeepsNoReadableCopyOfItsLabels)
{
    // Written backwards here, so that only the library could bring them into this program. A constant may be split
    // into pieces of eight bytes, so its pieces are looked for as well.
    const auto forwards = [](std::string text) { return std::string(text.rbegin(), text.rend()); };
    const std::string labels[]{forwards("1v/trec-bup/6latnorb"), forwards("1v/ngis-tes/6latnorb")};
    std::ifstream self("/proc/self/exe", std::ios::binary);
    const std::string image{std::istreambuf_iterator<char>(self), {}};
    ASSERT_GT(image.size(), 100000u);
    for (const std::string& label : labels)
        for (const std::string& piece : {label, label.substr(8, 8), label.substr(12)})
            EXPECT_EQ(image.find(piece), std::string::npos) << piece;

    const Bytes message = signedMessage(Bytes(40), 7);
    EXPECT_EQ(std::string(message.begin(), message.begin() + 20), labels[1]);
}
