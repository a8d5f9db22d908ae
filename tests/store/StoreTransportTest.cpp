/*
 * These tests run the HTTPS transport against a loopback service that logs each request and can be
 * told to misbehave. A test stores an object or sets a fault, makes a transfer, then checks both
 * the answer and the service's log, which shows what was really sent. An empty optional means the
 * transfer failed or was ended early; any complete HTTP answer comes back, even a 302 or 403. The
 * fixture gives each test its own service and transport.
 */
#include "store/http/StoreTransport.h"

#include "core/bytes/Sha256.h"
#include "support/LoopbackService.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace bt6::core::store {
namespace {

std::vector<std::uint8_t> patternBytes(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    // The pattern repeats after 251 bytes, so data that starts at a wrong offset differs unless it
    // is off by a multiple of 251. Offset 1000 is not one: it leaves 247.
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 131 + 7) % 251);
    return bytes;
}

std::string hexSha256(const std::vector<std::uint8_t>& bytes)
{
    crypto::Sha256 hash;
    hash.update(bytes);
    const auto digest = hash.finish();
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (auto b : digest) {
        // The high half goes first, so 0xba becomes "ba", in the lower case that the service's log
        // uses.
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

TEST(HttpsPrefix, TakesOnlyAHostAndAPathThatEndsInASlash)
{
    // The prefix is meant for comparing the start of an address, so anything that blurs where the
    // host ends is refused: user names, an empty or too large port, queries, fragments and dot
    // segments.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"https://store.example/", true},
        {"https://127.0.0.1:8443/api/", true},
        {"https://cdn.example/bucket/", true},
        {"", false},
        {"http://store.example/", false},
        {"https://store.example", false},           // without its slash, store.example.evil would match
        {"https://store.example/bucket", false},
        {"https:///", false},
        {"https://user@store.example/", false},
        {"https://store.example:/", false},
        {"https://store.example:99999/", false},
        {"https://store.example/a?b/", false},
        {"https://store.example/a#b/", false},
        {"https://store.example/../", false},
        {"https://store example/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isHttpsPrefix(c.text), c.ok) << c.text;
}

class StoreTransportTest : public ::testing::Test {
protected:
    test::PrivateHome home;
    test::LoopbackService service;
    // Members are built in the order they are declared. The transport must stay last, since it
    // takes its address and trust file from the running service.
    StoreTransport transport{{service.objects(), service.trustFile()}};
};

TEST_F(StoreTransportTest, FetchesFromTheBaseAddressOverVerifiedTls)
{
    service.putObject("community-preview/a/b/c.flac", patternBytes(40000));
    const auto answer = transport.getStreaming("community-preview/a/b/c.flac", 0, nullptr);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->contentLength, "40000");
    EXPECT_EQ(answer->body.size(), 40000u);
    const auto seen = service.requests("objects");
    ASSERT_EQ(seen.size(), 1u);
    // Asking for no compression keeps lengths and offsets in terms of the stored bytes.
    EXPECT_NE(seen[0].find("\"accept-encoding\": \"identity\""), std::string::npos);
    // A transfer from 0 asks for the whole file and sends no range header.
    EXPECT_EQ(seen[0].find("\"range\""), std::string::npos);
}

TEST_F(StoreTransportTest, StreamsARangeToTheSinkInBlocksAfterTheCheck)
{
    const auto bytes = patternBytes(100000);
    service.putObject("community-preview/a/b/c.flac", bytes);
    std::vector<std::uint8_t> received;
    std::size_t largestBlock = 0;
    HttpResponse checked;
    const auto answer = transport.getStreaming(
        service.objects() + "community-preview/a/b/c.flac", 1000, nullptr,
        [&](const HttpResponse& r) {
            // The check gets the headers before the sink sees a byte, so a caller can refuse a
            // wrong range before writing to its file.
            checked = r;
            return true;
        },
        [&](const char* data, std::size_t length) {
            largestBlock = std::max(largestBlock, length);
            received.insert(received.end(), data, data + length);
            return true;
        });
    ASSERT_TRUE(answer);
    EXPECT_EQ(checked.status, 206);
    EXPECT_EQ(checked.contentRange, "bytes 1000-99999/100000");
    EXPECT_TRUE(checked.matchesRange(1000, 100000));
    // With a sink the body goes there alone and isn't kept a second time in the answer.
    EXPECT_TRUE(answer->body.empty());
    EXPECT_EQ(received, std::vector<std::uint8_t>(bytes.begin() + 1000, bytes.end()));
    EXPECT_LE(largestBlock, StoreTransport::bodyBlockBytes);
    EXPECT_NE(service.logText("objects").find("\"range\": \"bytes=1000-\""), std::string::npos);
}

TEST_F(StoreTransportTest, ACheckThatSaysNoEndsTheTransferWithTheHeadersAlone)
{
    service.putObject("community-preview/a/b/c.flac", patternBytes(50000));
    bool sinkCalled = false;
    const auto answer = transport.getStreaming(
        "community-preview/a/b/c.flac", 0, nullptr, [](const HttpResponse&) { return false; },
        [&](const char*, std::size_t) { return sinkCalled = true; });
    // A refusal by the check still gives an answer, so the caller can see the status that made it
    // refuse. A refusal by the sink gives none.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(answer->body.empty());
    EXPECT_FALSE(sinkCalled);
}

TEST_F(StoreTransportTest, ASinkThatSaysNoOrACutConnectionGivesNoAnswer)
{
    service.putObject("community-preview/a/b/c.flac", patternBytes(50000));
    EXPECT_FALSE(transport.getStreaming("community-preview/a/b/c.flac", 0, nullptr, {},
        [](const char*, std::size_t) { return false; }));
    service.setFaults(R"({"drop_after": {"bytes": 20000}})");
    std::size_t received = 0;
    EXPECT_FALSE(transport.getStreaming("community-preview/a/b/c.flac", 0, nullptr, {},
        [&](const char*, std::size_t length) {
            received += length;
            return true;
        }));
    // The bytes before the cut have already reached the sink. A caller must treat what it stored
    // as partial when no answer comes back.
    EXPECT_EQ(received, 20000u);
}

TEST_F(StoreTransportTest, FollowsNoRedirectAndTrustsNoOtherAuthority)
{
    // The redirect points at a second server whose certificate the trust file doesn't cover. Its
    // empty log at the end shows that neither the redirect nor the direct request got as far as
    // HTTP.
    service.setFaults(R"({"status_objects": {"status": 302, "location": ")" + service.untrusted() + R"(x"}})");
    const auto redirected = transport.getStreaming("anything", 0, nullptr);
    ASSERT_TRUE(redirected);
    EXPECT_EQ(redirected->status, 302);
    EXPECT_EQ(redirected->location, service.untrusted() + "x");

    EXPECT_FALSE(transport.getStreaming(service.untrusted() + "x", 0, nullptr));
    // An empty trust file means the system's authorities, which don't know the loopback service.
    StoreTransport systemTrust({service.objects(), ""});
    EXPECT_FALSE(systemTrust.getStreaming("anything", 0, nullptr));
    EXPECT_TRUE(service.requests("untrusted").empty());
}

TEST_F(StoreTransportTest, SendsNothingWithoutAUsableBaseOrOverPlainHttp)
{
    // Each base fails for its own reason: none given, plain HTTP, and no slash at the end.
    for (const char* base : {"", "http://localhost/", "https://localhost"}) {
        StoreTransport offline({base, service.trustFile()});
        EXPECT_FALSE(offline.getStreaming("community-preview/a/b/c.flac", 0, nullptr)) << base;
        EXPECT_FALSE(offline.postJson("api/x", "{}", nullptr)) << base;
    }
    EXPECT_FALSE(transport.getStreaming("http://localhost/x", 0, nullptr));
    EXPECT_EQ(transport.resolve("http://localhost/x"), "");
    // The base already ends in a slash, so the leading one of the path is dropped rather than
    // doubled.
    EXPECT_EQ(transport.resolve("/a/b"), service.objects() + "a/b");
    EXPECT_TRUE(service.requests("objects").empty());
}

TEST_F(StoreTransportTest, PostsJsonAndKeepsTheAnswer)
{
    StoreTransport api({service.api(), service.trustFile()});
    const auto answer = api.postJson("/api/b6/account/sign-in",
        R"({"email":"tester@example.com","password":"correct horse"})", nullptr);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_NE(answer->body.find("\"token\""), std::string::npos);
    EXPECT_NE(service.logText("api").find("\"content-type\": \"application/json\""), std::string::npos);
}

TEST_F(StoreTransportTest, PutsTheFileAsItStandsWithItsHeaders)
{
    const auto bytes = patternBytes(300000);
    const auto path = test::scratchPath("upload.qub");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
        static_cast<std::streamsize>(bytes.size()));
    std::uint64_t lastSent = 0, lastTotal = 0;
    // The request names the full address, the extra headers, the local file and its size.
    const auto answer = transport.putFile(
        {service.objects() + "community/incoming/x.qub", {{"X-Amz-Meta-Note", "n"}}, path, bytes.size()},
        [&](std::uint64_t sent, std::uint64_t total) {
            lastSent = sent;
            lastTotal = total;
        },
        nullptr);
    ASSERT_TRUE(answer);
    // The service turns the upload down only after taking it in, so progress still reaches 300000
    // of 300000 and the log holds the hash of the whole file.
    EXPECT_EQ(answer->status, 403); // unsigned
    EXPECT_EQ(lastSent, bytes.size());
    EXPECT_EQ(lastTotal, bytes.size());
    const auto log = service.logText("objects");
    EXPECT_NE(log.find("\"sha256\": \"" + hexSha256(bytes) + "\""), std::string::npos);
    // The log writes header names in lower case.
    EXPECT_NE(log.find("\"x-amz-meta-note\": \"n\""), std::string::npos);
    EXPECT_FALSE(transport.putFile({"http://localhost/x", {}, path, bytes.size()}, {}, nullptr));
}

TEST_F(StoreTransportTest, ACancelOrAShutdownEndsAStalledTransfer)
{
    service.putObject("community-preview/a/b/c.flac", patternBytes(1000));
    service.setFaults(R"({"stall": {"seconds": 120}})");
    std::atomic<bool> cancel{false};
    // The answer starts out filled, so finding it empty later proves that the call returned and
    // gave nothing.
    std::optional<HttpResponse> answer{HttpResponse{}};
    std::thread canceled([&] { answer = transport.getStreaming("community-preview/a/b/c.flac", 0, &cancel); });
    // Canceling before the request is logged could end the call before it reached the service, and
    // the stalled case would go untested.
    while (service.requests("objects").empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    cancel = true;
    // The join must come before the answer is read, since the thread writes it without a lock.
    canceled.join();
    EXPECT_FALSE(answer);

    answer = HttpResponse{};
    // No cancel flag is passed here, so shutdown is what has to end this transfer, long before the
    // 120 seconds of the stall.
    std::thread shut([&] { answer = transport.getStreaming("community-preview/a/b/c.flac", 0, nullptr); });
    // The first request stays in the log, so the second transfer is running once there are two.
    while (service.requests("objects").size() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    transport.shutdown();
    shut.join();
    EXPECT_FALSE(answer);
    // Shutdown lasts: a later call fails too.
    EXPECT_FALSE(transport.getStreaming("community-preview/a/b/c.flac", 0, nullptr));
}

} // namespace
} // namespace bt6::core::store
