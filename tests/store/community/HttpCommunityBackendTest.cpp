/*
 * Runs the HTTP backend against a loopback service that logs its requests by host and can be told
 * to misbehave. The fixture wires transport, account, store and backend together; tests publish or
 * share content, call the backend, then compare both the answers and the logged requests. Many
 * checks concern what must not be sent: no POST while signed out, no account token to the file
 * hosts, and no request for input that is refused locally. Faults set on the service stay in force
 * until they are replaced, so their order within a test matters.
 */
#include "store/community/HttpCommunityBackend.h"

#include "store/FileIo.h"
#include "store/account/StoreAccount.h"
#include "store/http/StoreTransport.h"
#include "support/LoopbackService.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bt6::core::store::community {
namespace {

using Code = CommunityStatus::Code;

// Gives repeatable bytes in which a misplaced block shows up. The multiplier is odd, so each run
// of 256 bytes holds every value once: 13, 252, 235 and so on. Byte 0 is 13 while byte 100000 is
// 109, so a resumed download that wrote the start of the file there would not compare equal.
std::vector<std::uint8_t> patternBytes(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7919 + 13) % 256);
    return bytes;
}

// A file that cannot be opened reads as an empty vector, which then fails the comparison with the
// expected bytes.
std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole file. The stream is a temporary, so it is flushed and closed before the
// function returns and the backend sees the full content.
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Members are built from top to bottom, and later ones use earlier ones: the transport takes its
// address and trust file from the running service, and the backend needs the transport and the
// store. Keep this order when adding members.
class CommunityBackendTest : public ::testing::Test {
protected:
    // An ASSERT in a helper leaves the helper, not the calling test, so after a failed sign-in the
    // test goes on and fails again further down.
    void signIn()
    {
        ASSERT_TRUE(account.signIn(transport, test::LoopbackService::email, test::LoopbackService::password,
            nullptr).ok());
    }

    // Needs a signed-in account. It takes everything after the six characters of "token=", so the
    // token must be the last field of the fragment.
    std::string token() const
    {
        const auto fragment = account.queryFragment();
        return fragment.substr(fragment.find("token=") + 6);
    }

    test::PrivateHome home;
    test::LoopbackService service;
    StoreTransport transport{{service.api(), service.trustFile()}};
    StoreAccount account{std::filesystem::path(test::scratchPath("data/account")).parent_path().string()};
    HttpStoreBackend store{transport, account};
    HttpCommunityBackend backend{transport, store, {service.objects(), service.delivery()}};
};

TEST_F(CommunityBackendTest, SignedOutSendsGetsButNoPost)
{
    // The catalog is open to signed-out users, so this call must go out and succeed.
    CatalogPage page;
    EXPECT_TRUE(backend.fetchCatalog({}, page, nullptr).ok());
    MineAnswer mine;
    const auto status = backend.fetchMine(mine, nullptr);
    EXPECT_EQ(status.code, Code::SignIn);
    // Zero means that no HTTP exchange took place: the refusal comes from the backend itself.
    EXPECT_EQ(status.http, 0);
    EXPECT_EQ(status.message, "sign in");
    DownloadItem item;
    EXPECT_EQ(backend.requestDownload("abc", item, nullptr).code, Code::SignIn);
    // Three calls were made, but the log holds one request, the catalog GET. It must carry no
    // token.
    const auto requests = service.requests("api");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("\"method\": \"GET\""), std::string::npos);
    EXPECT_EQ(requests[0].find("token"), std::string::npos);
}

TEST_F(CommunityBackendTest, SignedInCarriesTheAccountToTheApiAlone)
{
    signIn();
    const auto kit = patternBytes(5000);
    // The last argument is a raw fragment of JSON fields, which the catalog answer is expected to
    // give back as the item's name.
    service.publish("kick1", 3, "Kick.qub", kit, R"("name":"Dry kick","drum":"kick","handle":"someone")");

    CatalogPage page;
    ASSERT_TRUE(backend.fetchCatalog({}, page, nullptr).ok());
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.items[0].qub.name, "Dry kick");
    QubDetail detail;
    ASSERT_TRUE(backend.fetchQub("kick1", detail, nullptr).ok());
    EXPECT_EQ(detail.version, 3u);
    EXPECT_EQ(backend.fetchQub("nokick", detail, nullptr).code, Code::NotFound);

    DownloadItem item;
    // The download takes two steps: the API returns an item with address, size and hash, then
    // fetchFile() uses that item to fill the staging file.
    const auto asked = backend.requestDownload("kick1", item, nullptr);
    ASSERT_TRUE(asked.ok()) << asked.message;
    EXPECT_EQ(item.size, kit.size());
    const auto staging = test::scratchPath("Downloads/community-kick1.part");
    ASSERT_TRUE(backend.fetchFile(item, staging, 0, {}, nullptr).ok());
    EXPECT_EQ(readBytes(staging), kit);
    // The hash in the item must match the staged bytes, so a caller can verify the file before
    // using it.
    EXPECT_EQ(fileio::sha256File(staging, nullptr), item.sha256);

    const auto api = service.logText("api");
    // The log holds each request as quoted text, so quotes inside a POST body appear escaped and
    // the expected string needs a backslash before each one.
    EXPECT_NE(api.find("account=acct-7&token=" + token()), std::string::npos); // the GET's wire form
    EXPECT_NE(api.find("{\\\"account\\\":\\\"acct-7\\\",\\\"token\\\":"), std::string::npos); // the POST body
    // The file hosts need no account, so the token must not appear anywhere in their logs, neither
    // in an address nor in a header that was logged.
    EXPECT_EQ(service.logText("objects").find(token()), std::string::npos);
    EXPECT_EQ(service.logText("delivery").find(token()), std::string::npos);
}

TEST_F(CommunityBackendTest, ACutDownloadResumesWithARangeAndAnIgnoredRangeRestarts)
{
    signIn();
    const auto kit = patternBytes(200000);
    service.publish("snare2", 1, "Snare.qub", kit);
    DownloadItem item;
    ASSERT_TRUE(backend.requestDownload("snare2", item, nullptr).ok());
    const auto staging = test::scratchPath("Downloads/community-snare2.part");

    // Cuts the connection once after 100000 of the 200000 bytes. With "times" at 1, the resume
    // below is served normally.
    service.setFaults(R"({"drop_after": {"bytes": 100000, "times": 1}})");
    const auto cut = backend.fetchFile(item, staging, 0, {}, nullptr);
    EXPECT_EQ(cut.code, StoreStatus::Code::Unreachable);
    // The partial file is kept after the failure, and its size is the offset for the next call.
    const auto staged = fileio::statPath(staging).size;
    EXPECT_EQ(staged, 100000u);

    std::uint64_t lastDone = 0;
    // Progress counts the whole file, not just this request: it ends at 200000 although only the
    // second half is transferred.
    ASSERT_TRUE(backend.fetchFile(item, staging, staged, [&](const DownloadProgress& p) { lastDone = p.bytesDone; },
        nullptr).ok());
    EXPECT_EQ(lastDone, kit.size());
    EXPECT_EQ(readBytes(staging), kit);
    EXPECT_NE(service.logText("objects").find("\"range\": \"bytes=100000-\""), std::string::npos);

    // The service now answers a request for the bytes from 5000 onward with the complete file. The
    // backend must start over; appending would leave 205000 bytes with the beginning repeated.
    writeBytes(staging, std::vector<std::uint8_t>(kit.begin(), kit.begin() + 5000));
    service.setFaults(R"({"ignore_range": {}})");
    ASSERT_TRUE(backend.fetchFile(item, staging, 5000, {}, nullptr).ok());
    EXPECT_EQ(readBytes(staging), kit);
}

TEST_F(CommunityBackendTest, DownloadsRefuseWhatIsNotTheRestOfTheFile)
{
    signIn();
    const auto kit = patternBytes(3000);
    service.publish("tom3", 1, "Tom.qub", kit);
    DownloadItem item;
    ASSERT_TRUE(backend.requestDownload("tom3", item, nullptr).ok());
    const auto staging = test::scratchPath("Downloads/community-tom3.part");

    // The file holds 99 bytes but the call claims 100. Resuming would leave a gap of one byte, so
    // the call is refused and the file keeps its size.
    writeBytes(staging, std::vector<std::uint8_t>(kit.begin(), kit.begin() + 99));
    EXPECT_EQ(backend.fetchFile(item, staging, 100, {}, nullptr).message, "staged size changed before resume");
    EXPECT_EQ(fileio::statPath(staging).size, 99u);

    service.setFaults(R"({"expire_links": {}})");
    EXPECT_EQ(backend.fetchFile(item, staging, 0, {}, nullptr).message, "download link expired; refreshing");
    // A 503 becomes Unreachable and a 404 becomes Refused, which lets a caller tell a passing
    // outage from a final answer.
    service.setFaults(R"({"status_objects": {"status": 503}})");
    const auto unavailable = backend.fetchFile(item, staging, 0, {}, nullptr);
    EXPECT_EQ(unavailable.code, StoreStatus::Code::Unreachable);
    EXPECT_EQ(unavailable.message, "download failed (HTTP 503)");
    service.setFaults(R"({"status_objects": {"status": 404}})");
    EXPECT_EQ(backend.fetchFile(item, staging, 0, {}, nullptr).code, StoreStatus::Code::Refused);
    // The redirect points at the untrusted host. It must be reported as a failure and not
    // followed, which the empty request log further down confirms.
    service.setFaults(R"({"status_objects": {"status": 302, "location": ")" + service.untrusted() + R"("}})");
    EXPECT_EQ(backend.fetchFile(item, staging, 0, {}, nullptr).message, "download failed (HTTP 302)");
    // Clears the faults, so that the refusals below come from the item or its address and not from
    // the service.
    service.setFaults("{}");

    // The item promises 2000 bytes while the service sends 3000, so the response cannot be the
    // described file.
    DownloadItem shorter = item;
    shorter.size = 2000;
    EXPECT_EQ(backend.fetchFile(shorter, staging, 0, {}, nullptr).message, "download range or length does not match");
    // An offset equal to the size leaves no bytes to ask for, and this does not count as success.
    EXPECT_FALSE(backend.fetchFile(item, staging, item.size, {}, nullptr).ok());

    DownloadItem foreign = item;
    // Three ways an address can be wrong: another host, an encoded slash with a parent step in the
    // path, and the right host with a different id than the item's.
    for (const std::string& url : {service.untrusted() + "community/live/tom3/v1/Tom.qub",
             service.objects() + "community/live/tom3/v1/%2F..%2Fx", service.objects() + "community/live/x/v1/Tom.qub"}) {
        foreign.url = url;
        EXPECT_EQ(backend.fetchFile(foreign, staging, 0, {}, nullptr).message,
            "the download address is not one this build accepts") << url;
    }
    EXPECT_TRUE(service.requests("untrusted").empty());

    std::filesystem::remove(staging);
    // The link's target does not exist, so writing through the link would create it. The check
    // after the call proves that nothing was written there. The old staging file has to go first,
    // because a link cannot be created over an existing path.
    std::filesystem::create_symlink(test::scratchPath("elsewhere"), staging);
    EXPECT_EQ(backend.fetchFile(item, staging, 0, {}, nullptr).message, "download staging path is a link");
    EXPECT_FALSE(std::filesystem::exists(test::scratchPath("elsewhere")));
}

TEST_F(CommunityBackendTest, RefusesBeforeSendingWhatTheServiceWouldRefuse)
{
    signIn();
    // Counted after signing in, so the final comparison covers just the calls made in this test.
    const auto before = service.requests("api").size();
    CatalogQuery query;
    // 101 ids, one more than the limit the backend accepts in a single query.
    for (int i = 0; i < 101; ++i)
        query.ids.push_back("id" + std::to_string(i));
    CatalogPage page;
    EXPECT_EQ(backend.fetchCatalog(query, page, nullptr).message, "too many ids");
    query.ids = {"a-b"};
    EXPECT_EQ(backend.fetchCatalog(query, page, nullptr).message, "not a community id");
    RateAnswer rated;
    EXPECT_EQ(backend.rate("abc", 6, rated, nullptr).message, "stars are 1 to 5");
    // Reasons are matched with their case: "Other" is refused, while "other" passes elsewhere. The
    // next call has a good reason but a note of 4001 characters, and gets the same message.
    EXPECT_EQ(backend.report("abc", "Other", "", nullptr).message, "report reason");
    EXPECT_EQ(backend.report("abc", "other", std::string(4001, 'n'), nullptr).message, "report reason");
    std::string stored;
    // Trimming comes first, so two spaces become an empty handle, which is invalid.
    EXPECT_EQ(backend.setHandle("  ", stored, nullptr).code, Code::HandleInvalid);
    AccountListPage list;
    EXPECT_EQ(backend.fetchAccountList(AccountList::Got, 10001, 0, list, nullptr).message, "bad page");
    std::vector<ShareStatusItem> items;
    EXPECT_EQ(backend.fetchStatusBatch(std::vector<std::string>(501, "a"), items, nullptr).message,
        "status batch size");
    UploadTicket ticket;
    // A size of zero shares the TooLarge code: it covers sizes outside the accepted range at both
    // ends.
    EXPECT_EQ(backend.requestUploadTicket({std::string(32, 'a'), 0, std::string(64, 'b')}, ticket, nullptr).code,
        Code::TooLarge);
    CompleteAnswer completed;
    // Nine tags make these share details unacceptable, and the refusal comes before any request is
    // sent.
    CompleteRequest complete{std::string(32, 'a'), "n", "kick", "", std::vector<std::string>(9, "t"), 0, 0, {}};
    EXPECT_EQ(backend.completeUpload(complete, completed, nullptr).message, "share details");
    EXPECT_EQ(service.requests("api").size(), before);
}

// Walks through a share in the order the service needs: handle, reservation, ticket for a known
// size and hash, file transfer, completion, then status. Each step uses what the one before
// returned, such as the upload id from the reservation.
TEST_F(CommunityBackendTest, SharesThroughReserveTicketPutCompleteAndStatus)
{
    signIn();
    std::string stored;
    ASSERT_TRUE(backend.setHandle("  Drummer  ", stored, nullptr).ok());
    EXPECT_EQ(stored, "Drummer");
    UploadReservation reservation;
    ASSERT_TRUE(backend.reserveUpload({}, reservation, nullptr).ok());
    const auto bytes = patternBytes(70000);
    const auto copy = test::scratchPath("Community Uploads/upload.qub");
    writeBytes(copy, bytes);
    const auto sha = fileio::sha256File(copy, nullptr);
    UploadTicket ticket;
    ASSERT_TRUE(backend.requestUploadTicket({reservation.upload_id, bytes.size(), sha}, ticket, nullptr).ok());

    // The ticket was issued for the real hash, so a call naming another hash is refused.
    EXPECT_EQ(backend.putUpload(ticket, copy, bytes.size(), std::string(64, '0'), {}, nullptr).message,
        "the upload ticket does not match the file");
    // This file has 70001 bytes against the 70000 in the ticket. The size on disk is compared as
    // well as the arguments, which catches a copy that changed after it was hashed.
    writeBytes(copy + ".longer", patternBytes(70001));
    EXPECT_EQ(backend.putUpload(ticket, copy + ".longer", bytes.size(), sha, {}, nullptr).message,
        "the upload copy changed");
    ASSERT_TRUE(backend.putUpload(ticket, copy, bytes.size(), sha, {}, nullptr).ok());
    EXPECT_NE(service.logText("objects").find("\"sha256\": \"" + sha + "\""), std::string::npos);

    CompleteAnswer completed;
    ASSERT_TRUE(backend.completeUpload({reservation.upload_id, "My kick", "kick", "", {"dry"}, 0, 0, {}}, completed,
        nullptr).ok());
    // The id was fixed when the upload was reserved, and completing the upload must not assign a
    // new one.
    EXPECT_EQ(completed.id, reservation.qub_id);
    // Completion does not mean the share is public yet. It reports Processing, and the status
    // query that follows reports Live.
    EXPECT_EQ(completed.state, ShareState::Processing);
    ShareStatusItem item;
    ASSERT_TRUE(backend.fetchStatus(completed.id, item, nullptr).ok());
    EXPECT_EQ(item.state, ShareState::Live);
    MineAnswer mine;
    ASSERT_TRUE(backend.fetchMine(mine, nullptr).ok());
    EXPECT_EQ(mine.handle, "Drummer");
    ASSERT_EQ(mine.rows.size(), 1u);
    EXPECT_TRUE(backend.unshare(completed.id, nullptr).ok());
    EXPECT_EQ(backend.unshare("gone1", nullptr).code, Code::NotFound);
    EXPECT_EQ(service.logText("objects").find(token()), std::string::npos);
}

TEST_F(CommunityBackendTest, EveryOperationSendsItsRequest)
{
    signIn();
    service.publish("q1", 1, "Q.qub", patternBytes(100));
    // The collection refers to q1, so that item is published first.
    service.publishCollection("c1", "Kit", {"q1"});
    std::string stored;
    ASSERT_TRUE(backend.setHandle("Drummer", stored, nullptr).ok());

    CollectionPage collection;
    EXPECT_TRUE(backend.fetchCollection("c1", collection, nullptr).ok());
    MatchSet match;
    EXPECT_TRUE(backend.fetchMatchSet("", 0, match, nullptr).ok());
    EXPECT_TRUE(backend.fetchMatchSet("kick", 2, match, nullptr).ok());
    CollectionDownload links;
    EXPECT_TRUE(backend.requestCollectionDownload("c1", links, nullptr).ok());
    LikeAnswer liked;
    EXPECT_TRUE(backend.like("q1", false, liked, nullptr).ok());
    RateAnswer rated;
    EXPECT_TRUE(backend.rate("q1", 4, rated, nullptr).ok());
    EXPECT_EQ(rated.stars, 4u);
    EXPECT_TRUE(backend.report("q1", "other", "", nullptr).ok());
    std::vector<ShareStatusItem> items;
    EXPECT_EQ(backend.fetchStatusBatch({"q1", "q2"}, items, nullptr).code, CommunityStatus::Code::Ok);
    CollectionFields fields;
    fields.name = "Mine";
    std::string created;
    ASSERT_TRUE(backend.createCollection(fields, created, nullptr).ok());
    CollectionFields tagsOnly;
    // An engaged but empty tag list means "remove all tags" and is sent as []. The unset name
    // stays out of the body, which the expected text below confirms.
    tagsOnly.tags = std::vector<std::string>{};
    CollectionSummary updated;
    EXPECT_TRUE(backend.updateCollection(created, tagsOnly, updated, nullptr).ok());
    EXPECT_TRUE(backend.unshareCollection(created, nullptr).ok());
    EXPECT_TRUE(backend.deleteCollection(created, nullptr).ok());
    // q1 was published by the service rather than shared by this account, so there is no share of
    // this user's to delete.
    EXPECT_EQ(backend.deleteShare("q1", nullptr).code, CommunityStatus::Code::NotFound);
    AccountListPage list;
    // A page size of 0 leaves the field out: the expected body ends right after "page":2, while
    // the next call sends "per_page":40.
    EXPECT_TRUE(backend.fetchAccountList(AccountList::Got, 2, 0, list, nullptr).ok());
    EXPECT_TRUE(backend.fetchAccountList(AccountList::Liked, 1, 40, list, nullptr).ok());

    const auto api = service.logText("api");
    // Most body fragments end with the closing brace, so an extra field at the end would make the
    // search fail. The match-set addresses end with the log's closing quote for the same reason.
    for (const std::string& expected : std::vector<std::string>{
             "\"path\": \"/api/b6/community/collection?id=c1&account=acct-7&token=",
             "\"path\": \"/api/b6/community/match-set?drum=\"",
             "\"path\": \"/api/b6/community/match-set?drum=kick&descriptor_version=2\"",
             R"(\"id\":\"c1\"})",
             R"(\"id\":\"q1\",\"on\":false})",
             R"(\"id\":\"q1\",\"stars\":4})",
             R"(\"id\":\"q1\",\"reason\":\"other\",\"note\":\"\"})",
             R"(\"qub_ids\":[\"q1\",\"q2\"]})",
             R"(\"name\":\"Mine\"})",
             R"(\"collection_id\":\")" + created + R"(\",\"tags\":[]})",
             R"(\"page\":2})",
             R"(\"page\":1,\"per_page\":40})",
             "/api/b6/community/download-collection",
             "/api/b6/community/liked",
             "/api/b6/community/got",
         })
        EXPECT_NE(api.find(expected), std::string::npos) << expected;
    // The match set is the same for everybody, so its address must carry no account even while the
    // user is signed in.
    EXPECT_EQ(api.find("match-set?drum=kick&descriptor_version=2&account"), std::string::npos);
}

TEST_F(CommunityBackendTest, TheGotAndLikedListsHoldWhatTheUserGotAndLiked)
{
    signIn();
    service.publish("q1", 2, "Q.qub", patternBytes(100), R"("name":"Dry kick","drum":"kick","handle":"someone")");
    std::string stored;
    // The taken handle is spelled "someone", so the comparison on the service ignores case.
    EXPECT_EQ(backend.setHandle("Someone", stored, nullptr).code, Code::HandleTaken); // another sharer's
    ASSERT_TRUE(backend.setHandle("Drummer", stored, nullptr).ok());
    AccountListPage got;
    ASSERT_TRUE(backend.fetchAccountList(AccountList::Got, 1, 40, got, nullptr).ok());
    EXPECT_TRUE(got.rows.empty());

    DownloadItem item;
    // Asking for the download is enough to put the item on the Got list; the file itself is never
    // fetched here.
    ASSERT_TRUE(backend.requestDownload("q1", item, nullptr).ok());
    LikeAnswer liked;
    ASSERT_TRUE(backend.like("q1", true, liked, nullptr).ok());
    ASSERT_TRUE(backend.fetchAccountList(AccountList::Got, 1, 40, got, nullptr).ok());
    ASSERT_EQ(got.rows.size(), 1u);
    EXPECT_EQ(got.rows[0].id, "q1");
    // The list remembers which version the user got, here the published version 2, and a time that
    // is not zero.
    EXPECT_EQ(got.rows[0].got_version, 2u);
    EXPECT_NE(got.rows[0].at, 0u);
    AccountListPage likes;
    ASSERT_TRUE(backend.fetchAccountList(AccountList::Liked, 1, 40, likes, nullptr).ok());
    EXPECT_EQ(likes.total, 1u);
    // Withdrawing the like removes the row again, so the total drops from 1 to 0.
    ASSERT_TRUE(backend.like("q1", false, liked, nullptr).ok());
    ASSERT_TRUE(backend.fetchAccountList(AccountList::Liked, 1, 40, likes, nullptr).ok());
    EXPECT_EQ(likes.total, 0u);
}

TEST_F(CommunityBackendTest, ClassifiesTheServiceVerdicts)
{
    signIn();
    // The fault dictates the service's reply, so the test covers how the backend reads a verdict
    // whatever the handle is.
    service.setFaults(R"({"verdict_handle": {"status": 409, "answer": {"message": "handle reserved"}}})");
    std::string stored;
    const auto taken = backend.setHandle("admin", stored, nullptr);
    EXPECT_EQ(taken.code, Code::HandleTaken);
    EXPECT_EQ(taken.http, 409);
    // HTTP 200 and the word "Success" are not enough: an answer without the rest of the expected
    // structure is still refused.
    service.setFaults(R"({"verdict_mine": {"status": 200, "answer": {"status": "Success"}}})");
    MineAnswer mine;
    EXPECT_EQ(backend.fetchMine(mine, nullptr).message, "answer was not a success envelope");
    service.setFaults(R"({"bad_json": {}})");
    EXPECT_EQ(backend.fetchMine(mine, nullptr).code, Code::Malformed);
}

} // namespace
} // namespace bt6::core::store::community
