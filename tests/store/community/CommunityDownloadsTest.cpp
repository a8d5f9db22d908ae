/*
 * Runs community downloads from the queue to the installed file, over real HTTP backends and a
 * loopback service. A typical test publishes a file, sets faults, enqueues the id and polls until
 * the entry settles, then compares the disk, the service's request log and the recorded waits.
 * Backoffs are recorded instead of slept, and link age follows a manual clock, so long retry runs
 * and expiries finish quickly. The fixture signs in and sets the adapter's folder before it starts
 * the coordinator.
 */
#include "store/community/CommunityDownloadBackend.h"

#include "format/SampleSet.h"
#include "format/model/Mtad.h"
#include "store/FileIo.h"
#include "store/account/StoreAccount.h"
#include "store/community/CommunityRecord.h"
#include "store/community/HttpCommunityBackend.h"
#include "store/download/DownloadCoordinator.h"
#include "store/http/StoreTransport.h"
#include "support/LoopbackService.h"
#include "support/ManualClock.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace bt6::core::store::community {
namespace {

namespace files = std::filesystem;
using State = DownloadEntry::State;

// The pattern makes a misplaced resume show up as different bytes. Seeds one apart change just one
// byte in every 128, because the low seven bits are shifted out, so comparing such buffers needs
// at least 128 bytes.
std::vector<std::uint8_t> patternBytes(std::size_t count, unsigned seed = 1)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 2654435761u + seed) >> 7);
    return bytes;
}

// A file that cannot be opened reads as empty, so a missing file fails the comparison and does not
// throw.
std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// A set file that carries the community record of the id.
std::vector<std::uint8_t> communitySet(const std::string& id)
{
    auto set = test::SampleSet::everything(200);
    fmt::community::CommunityRecord record{id, "sharer", 1, 0, {}};
    EXPECT_TRUE(fmt::community::setCommunityRecord(set.model.mtad, record));
    return readBytes(set.write(id + ".qub"));
}

// Counts the lines that contain the text, not its occurrences, so one logged request counts once.
std::size_t countOf(const std::vector<std::string>& lines, const std::string& text)
{
    std::size_t count = 0;
    for (const auto& line : lines)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// The order of the members matters. They are destroyed in reverse, so the coordinator goes first,
// while the adapter, the backends and the vector its wait hook writes to still exist.
class CommunityDownloadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(account.signIn(transport, test::LoopbackService::email, test::LoopbackService::password,
            nullptr).ok());
        // Tests place files in this folder or ask whether it is empty before anything is
        // installed, so it has to exist from the start.
        files::create_directories(root);
        adapter.setFolder(root);
        coordinator.start(&adapter, {staging, root});
        // Returning true at once lets the next try go ahead without a real pause. The recorded
        // values are the backoffs that would have been slept.
        coordinator.setWait([this](std::int64_t ms) {
            waits.push_back(ms);
            return true;
        });
    }

    // Also used for an id that has already failed or been installed; enqueuing it again starts a
    // new run.
    DownloadEntry download(const std::string& id)
    {
        EXPECT_TRUE(coordinator.enqueue(communityDownloadId(id)));
        return finished(id);
    }

    DownloadEntry finished(const std::string& id)
    {
        // Idle ends the loop too, so an id that is not queued returns instead of spinning. There
        // is no time limit here.
        while (true) {
            const auto entry = coordinator.statusOf(communityDownloadId(id));
            if (entry.state == State::Installed || entry.state == State::Failed || entry.state == State::Idle)
                return entry;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The closing quote keeps requests for a whole collection out of the count, as their path goes
    // on after "download".
    std::size_t downloadPosts() const { return countOf(service.requests("api"), "community/download\""); }

    test::PrivateHome home;
    test::LoopbackService service;
    test::ManualClock clock;
    StoreTransport transport{{service.api(), service.trustFile()}};
    StoreAccount account{files::path(test::scratchPath("data/account")).parent_path().string()};
    HttpStoreBackend store{transport, account};
    HttpCommunityBackend backend{transport, store, {service.objects(), service.delivery()}};
    CommunityDownloadBackend adapter{backend, clock};
    // The last path component is a throwaway: its parent is the folder that is wanted.
    const std::string staging = files::path(test::scratchPath("data/Downloads/x")).parent_path().string();
    const std::string root = files::path(test::scratchPath("Qub Files/Community/x")).parent_path().string();
    std::vector<std::int64_t> waits;
    DownloadCoordinator coordinator;
};

TEST_F(CommunityDownloadsTest, ACutDownloadResumesFromWhatIsStagedAndMatchesItsChecksum)
{
    const auto kit = patternBytes(400000);
    service.publish("half1", 1, "Half.qub", kit);
    // The connection is cut once, halfway through the 400000 bytes. The second try must therefore
    // ask for the range from 200000 on, after a single wait of 1000 ms, and the staged part must
    // be gone after the install.
    service.setFaults(R"({"drop_after": {"bytes": 200000, "times": 1}})");
    const auto entry = download("half1");
    ASSERT_EQ(entry.state, State::Installed) << entry.statusText;
    ASSERT_EQ(entry.installedFiles, (std::vector<std::string>{root + "/Half.qub"}));
    EXPECT_EQ(readBytes(root + "/Half.qub"), kit);
    EXPECT_NE(service.logText("objects").find("\"range\": \"bytes=200000-\""), std::string::npos);
    EXPECT_EQ(waits, (std::vector<std::int64_t>{1000}));
    EXPECT_FALSE(files::exists(staging + "/community-half1.part"));
}

TEST_F(CommunityDownloadsTest, AnIgnoredRangeRestartsAndAnExpiredLinkGetsANewOne)
{
    const auto kit = patternBytes(300000, 5);
    service.publish("range1", 1, "Range.qub", kit);
    // After the cut the service answers the range request with the whole file. Appending that to
    // the 1000 staged bytes would corrupt the result, so the file has to start again from zero.
    service.setFaults(R"({"drop_after": {"bytes": 1000, "times": 1}, "ignore_range": {},
        "expire_links": {"times": 2}})");
    const auto entry = download("range1");
    ASSERT_EQ(entry.state, State::Installed) << entry.statusText;
    EXPECT_EQ(readBytes(root + "/Range.qub"), kit);
    EXPECT_EQ(downloadPosts(), 4u); // the first link, then one after the cut and one after each expiry
    // The cut and the two expiries each count as a failed try, which gives three waits before the
    // fourth try succeeds.
    EXPECT_EQ(waits, (std::vector<std::int64_t>{1000, 2000, 4000}));
}

TEST_F(CommunityDownloadsTest, FiveBadChecksumsFailWithNothingInstalled)
{
    // The published checksum is well formed but does not belong to these bytes, so every complete
    // transfer is rejected.
    service.publish("bad1", 1, "Bad.qub", patternBytes(5000), "\"sha256\":\"" + std::string(64, 'a') + "\"");
    const auto entry = download("bad1");
    EXPECT_EQ(entry.state, State::Failed);
    EXPECT_EQ(entry.statusText, "the download kept failing its checksum \xe2\x80\x94 please contact support");
    // Bad checksums stop after five fetches, sooner than the eight tries granted to the failures
    // in the next test.
    EXPECT_EQ(countOf(service.requests("objects"), "\"GET\""), 5u);
    EXPECT_TRUE(files::is_empty(root));
}

TEST_F(CommunityDownloadsTest, AServiceThatKeepsFailingEndsInFailedWithItsReasonAndATryAgainStartsAfresh)
{
    const auto kit = patternBytes(20000, 7);
    // Eight tries have seven waits between them. The wait doubles from 1000 ms, and the last one
    // is capped at 60000 instead of reaching 64000.
    const std::vector<std::int64_t> backoffs{1000, 2000, 4000, 8000, 16000, 32000, 60000};
    const struct {
        const char* id;
        const char* faults;
        const char* reason;
        // For whole1 the first try makes one request and the seven after it two each: 1 + 7 * 2 =
        // 15. For api1 no link is ever obtained, so no file is requested.
        std::size_t fileRequests;
    } cases[] = {
        {"err1", R"({"status_objects": {"status": 500}})", "gave up after 8 tries: download failed (HTTP 500)", 8},
        {"gone1", R"({"drop_objects": {}})", "gave up after 8 tries: store unreachable", 8},
        // From the second try on, the answer to the range is left unread and the whole file is asked for.
        {"whole1", R"({"drop_after": {"bytes": 5000}, "ignore_range": {}})", "gave up after 8 tries: store unreachable",
            15},
        {"api1", R"({"drop_api": {}})", "gave up after 8 tries: store unreachable", 0},
    };
    for (const auto& c : cases) {
        service.publish(c.id, 1, "Kept.qub", kit);
        service.setFaults(c.faults);
        // The service's log runs on across the cases, so the count is taken as a difference.
        const auto objectsBefore = countOf(service.requests("objects"), "\"GET\"");
        waits.clear();
        const auto entry = download(c.id);
        EXPECT_EQ(entry.state, State::Failed) << c.id;
        EXPECT_EQ(entry.statusText, c.reason) << c.id;
        EXPECT_EQ(entry.retryInMs, 0) << c.id;
        EXPECT_EQ(waits, backoffs) << c.id;
        EXPECT_EQ(countOf(service.requests("objects"), "\"GET\"") - objectsBefore, c.fileRequests) << c.id;
        EXPECT_TRUE(files::is_empty(root)) << c.id;

        service.setFaults("{}");
        waits.clear();
        const auto retried = download(c.id);
        ASSERT_EQ(retried.state, State::Installed) << c.id << ": " << retried.statusText;
        // A new attempt by the user does not inherit the earlier backoff: it installs without a
        // single wait.
        EXPECT_TRUE(waits.empty()) << c.id;
        EXPECT_EQ(readBytes(root + "/Kept.qub"), kit) << c.id;
        // The next case publishes the same file name and expects an empty folder after its
        // failure.
        files::remove(root + "/Kept.qub");
    }
}

TEST_F(CommunityDownloadsTest, ACompleteStagedFileInstallsWithoutAFileRequest)
{
    const auto kit = patternBytes(9000, 3);
    service.publish("done1", 1, "Done.qub", kit);
    files::create_directories(staging);
    // The staged name comes from the pack id with its colon turned into a hyphen:
    // "community:done1" is staged as "community-done1.part".
    std::ofstream(staging + "/community-done1.part", std::ios::binary)
        .write(reinterpret_cast<const char*>(kit.data()), static_cast<std::streamsize>(kit.size()));
    const auto entry = download("done1");
    ASSERT_EQ(entry.state, State::Installed) << entry.statusText;
    EXPECT_EQ(readBytes(root + "/Done.qub"), kit);
    // The staged bytes already have the full size and the right checksum, so a link is enough and
    // the object host is not contacted.
    EXPECT_TRUE(service.requests("objects").empty());

    // A staged file of the right size but other bytes is fetched again from its start.
    std::ofstream(staging + "/community-done1.part", std::ios::binary)
        .write(reinterpret_cast<const char*>(patternBytes(9000, 4).data()), 9000);
    ASSERT_EQ(download("done1").state, State::Installed);
    EXPECT_EQ(readBytes(root + "/Done.qub"), kit);
    // No range is asked for: at 9000 of 9000 bytes there is nothing left to resume, so the
    // mismatch leads to a full fetch.
    EXPECT_EQ(service.logText("objects").find("\"range\""), std::string::npos);
}

TEST_F(CommunityDownloadsTest, FoldersFromTheServiceStayBelowTheCommunityFolder)
{
    const std::string outside = files::path(root).parent_path().parent_path().string() + "/outside";
    files::create_directories(outside);
    // A link inside the community folder that leads out of it. Checking the text of the path alone
    // would accept "linked/deeper" and write into the outside folder.
    files::create_directory_symlink(outside, root + "/linked");
    // Dot parts are dropped, not resolved: a\..\b becomes a/b, where resolving it would give b. A
    // leading slash is ignored and a backslash separates like a slash.
    const struct {
        const char* id;
        const char* folderJson;
        bool installs;
        const char* expected;
    } cases[] = {
        {"up1", R"(../../x)", true, "/x/Up.qub"},
        {"abs1", R"(/etc)", true, "/etc/Up.qub"},
        {"back1", R"(a\\..\\b)", true, "/a/b/Up.qub"},
        {"dots1", R"(./../.)", true, "/Up.qub"},
        {"link1", R"(linked/deeper)", false, ""},
    };
    for (const auto& c : cases) {
        service.publish(c.id, 1, "Up.qub", patternBytes(1000), std::string("\"folder\":\"") + c.folderJson + "\"");
        const auto entry = download(c.id);
        if (c.installs) {
            EXPECT_EQ(entry.state, State::Installed) << c.id << ": " << entry.statusText;
            EXPECT_TRUE(files::is_regular_file(root + c.expected)) << c.id;
        } else {
            EXPECT_EQ(entry.state, State::Failed) << c.id;
        }
    }
    EXPECT_TRUE(files::is_empty(outside));
    EXPECT_FALSE(files::exists("/etc/Up.qub"));
}

TEST_F(CommunityDownloadsTest, ANameTakenByAnotherSetGetsTheIdAndTheSameSetIsReplaced)
{
    // This file holds no community record, so it cannot be the same set and must not be
    // overwritten; its nine bytes are checked again at the end.
    std::ofstream(root + "/Kick.qub", std::ios::binary) << "not a set";
    const auto mine = communitySet("abcdefgh12");
    service.publish("abcdefgh12", 1, "Kick.qub", mine);
    auto entry = download("abcdefgh12");
    ASSERT_EQ(entry.state, State::Installed) << entry.statusText;
    EXPECT_EQ(entry.installedFiles, (std::vector<std::string>{root + "/Kick (abcdef).qub"}));

    // This id shares its first six characters with the earlier one, so "Kick (abcdef).qub" is
    // taken by another set and the full id goes into the name.
    const auto other = communitySet("abcdefzz99");
    service.publish("abcdefzz99", 1, "Kick.qub", other);
    entry = download("abcdefzz99");
    ASSERT_EQ(entry.state, State::Installed) << entry.statusText;
    EXPECT_EQ(entry.installedFiles, (std::vector<std::string>{root + "/Kick (abcdefzz99).qub"}));

    // The file under the short name carries this very id, so it is replaced in place and the
    // folder still holds three files.
    entry = download("abcdefgh12");
    ASSERT_EQ(entry.state, State::Installed) << entry.statusText;
    EXPECT_EQ(entry.installedFiles, (std::vector<std::string>{root + "/Kick (abcdef).qub"}));
    EXPECT_EQ(readBytes(root + "/Kick.qub").size(), 9u);
    EXPECT_EQ(std::distance(files::directory_iterator(root), files::directory_iterator{}), 3);
}

TEST_F(CommunityDownloadsTest, ACollectionsFreshLinksSpareALinkRequestEachForSixHundredSeconds)
{
    std::vector<std::string> ids;
    for (int i = 0; i < 500; ++i) {
        ids.push_back("set" + std::to_string(i));
        service.publish(ids.back(), 1, "S" + std::to_string(i) + ".qub", patternBytes(64, static_cast<unsigned>(i)));
    }
    service.publishCollection("col1", "Big kit", ids);
    CollectionDownload collection;
    ASSERT_TRUE(backend.requestCollectionDownload("col1", collection, nullptr).ok());
    ASSERT_EQ(collection.items.size(), 500u);
    // The links are stamped with the clock's current time. At 599 seconds they still count as
    // fresh, so 500 installs need no link request of their own.
    adapter.rememberDownloads(collection.items);
    clock.advanceMs(599000);
    // All ids are queued before the first one is waited for, so the queue has to hold the whole
    // collection.
    for (const auto& id : ids)
        ASSERT_TRUE(coordinator.enqueue(communityDownloadId(id)));
    for (const auto& id : ids)
        ASSERT_EQ(finished(id).state, State::Installed) << id;
    EXPECT_EQ(countOf(service.requests("api"), "download-collection"), 1u);
    EXPECT_EQ(downloadPosts(), 0u);

    // Remembering the links again restarts their age, so the 601 seconds count from here and the
    // next download must ask for a new link.
    adapter.rememberDownloads(collection.items);
    clock.advanceMs(601000);
    ASSERT_EQ(download("set0").state, State::Installed);
    EXPECT_EQ(downloadPosts(), 1u);
}

TEST_F(CommunityDownloadsTest, RefusesPackIdsThatAreNotCommunityOnes)
{
    PackManifest manifest;
    EXPECT_EQ(adapter.fetchManifest("community:", manifest, nullptr).message, "not a community download");
    EXPECT_EQ(adapter.fetchManifest("store:abc", manifest, nullptr).message, "not a community download");
    // No manifest was fetched for this id, so there is no link to use. The answer is the same as
    // for an expired link, and no request is made.
    EXPECT_EQ(adapter.downloadFile("community:neverasked", {"x.qub", 1, "00"}, staging + "/x", 0, {}, nullptr).message,
        "download link expired; refreshing");
    EXPECT_EQ(communityDownloadId("abc"), "community:abc");
    EXPECT_TRUE(service.requests("api").size() == 1u); // the sign-in alone
}

} // namespace
} // namespace bt6::core::store::community
