#pragma once

#include "format/signature/Provenance.h"
#include "format/signature/PublisherCertificate.h"
#include "format/signature/SignRecord.h"

namespace bt6::test {

/// A publisher and a root, both with keys made on the spot. The root is the trusted one while this object lives.
class TestPublisher {
public:
    explicit TestPublisher(std::string_view id = fmt::factoryPublisherId, std::string_view name = "Test Drums");
    TestPublisher(const TestPublisher&) = delete;
    TestPublisher& operator=(const TestPublisher&) = delete;
    ~TestPublisher();

    static constexpr std::uint64_t validFrom = 1000;
    static constexpr std::uint64_t validUntil = 2000;

    /// Adds the certificate to the set at `path` and signs it in place.
    void sign(const std::string& path, std::uint64_t signedAt = validFrom) const;

    /// The root signs this as it stands at the time of `sign`.
    fmt::PublisherCertificate certificate;

private:
    fmt::SecretSeed rootSeed;
    fmt::SecretSeed publisherSeed;
    fmt::PublicKey previousRoot;
};

fmt::Bytes encodeSignPayload(const fmt::SignRecord& sign);

} // namespace bt6::test
