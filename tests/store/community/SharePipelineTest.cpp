/*
 * Runs the sharing of a sample set against a loopback service and checks what reaches the service,
 * what the caller is told and what stays on disk. The fixture signs in, claims a handle and
 * prepares a job; share() then starts the pipeline, keeps the reported steps and the requested
 * pauses, and lets no real time pass. Failures are provoked by handing the service a JSON fault
 * before share() is called, and its request log is read afterwards. The last two tests call the
 * text scrubbing directly, with no service.
 */
#include "store/community/SharePipeline.h"

#include "format/Qub6Head.h"
#include "format/SampleSet.h"
#include "format/cbor/Writer.h"
#include "format/model/Mtad.h"
#include "store/FileIo.h"
#include "store/account/StoreAccount.h"
#include "store/community/HttpCommunityBackend.h"
#include "store/community/UploadCopy.h"
#include "store/http/StoreTransport.h"
#include "support/LoopbackService.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bt6::core::store::community {
namespace {

namespace files = std::filesystem;

std::string readText(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, not as an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// A set whose texts hold a home folder, a user name and an e-mail address, with a publisher certificate.
std::string privateSet()
{
    auto set = test::SampleSet::everything(300);
    set.model.samples[0].name = "/home/alice/drums/kick 1.wav";
    set.model.mtad.aux_text_7 = "Recorded by alice@example.com at home";
    set.model.mtad.name = "Dry kick";
    set.model.mtad.extras.push_back({fmt::publisherCertificateKey, fmt::cbor::encodeText("certificate")});
    // push_back left the certificate at the end, so the entries are put back in key order before
    // the set is written.
    std::sort(set.model.mtad.extras.begin(), set.model.mtad.extras.end(),
        [](const fmt::MetaEntry& a, const fmt::MetaEntry& b) { return a.key < b.key; });
    return set.write("Dry kick.qub");
}

class SharePipelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so nothing is shared without
        // an account. The handle needs the sign-in first, and the uploaded record is later
        // expected to carry it.
        ASSERT_TRUE(account.signIn(transport, test::LoopbackService::email, test::LoopbackService::password,
            nullptr).ok());
        std::string stored;
        ASSERT_TRUE(backend.setHandle("Drummer", stored, nullptr).ok());
        job.path = privateSet();
        job.sharedAt = 1797466219;
        job.tags = {"dry"};
    }

    // The wait callback records the pause and returns true at once, so a run that asks for minutes
    // of waiting ends quickly. steps and waits are not cleared between runs: a test that calls
    // share() twice finds both runs in them.
    ShareOutcome share(const SharePolicy& policy = {})
    {
        return SharePipeline::run(backend, job, staging, [this](const ShareProgress& p) { steps.push_back(p.step); },
            nullptr, policy, [this](std::uint64_t ms, const std::atomic<bool>*) {
                waits.push_back(ms);
                return true;
            });
    }

    // Counts log lines that hold the text, not occurrences, so a line with two matches adds one.
    std::size_t countOf(const std::string& origin, const std::string& text) const
    {
        std::size_t count = 0;
        for (const auto& line : service.requests(origin))
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    // The members are built in this order and destroyed in reverse. home comes before the
    // scratchPath() calls below, and service before transport, which takes its address and trust
    // file; store and backend are built from members above them.
    test::PrivateHome home;
    test::LoopbackService service;
    StoreTransport transport{{service.api(), service.trustFile()}};
    StoreAccount account{files::path(test::scratchPath("data/account")).parent_path().string()};
    HttpStoreBackend store{transport, account};
    HttpCommunityBackend backend{transport, store, {service.objects(), service.delivery()}};
    // The x only stands for a file name: parent_path() drops it and leaves the folder itself.
    const std::string staging = files::path(test::scratchPath("data/Community Uploads/x")).parent_path().string();
    ShareJob job;
    std::vector<ShareStep> steps;
    std::vector<std::uint64_t> waits;
};

TEST_F(SharePipelineTest, UploadsAScrubbedCopyWithItsCommunityRecordAndLeavesNoCopy)
{
    // Read before the run, so that the comparison below shows that scrubbing worked on a copy and
    // left the user's own file as it was.
    const auto before = readText(job.path);
    const auto outcome = share();
    ASSERT_EQ(outcome.kind, ShareStep::live) << outcome.status.message << " " << int(outcome.refusal);
    EXPECT_FALSE(outcome.qubId.empty());
    EXPECT_EQ(outcome.version, 1u);
    EXPECT_EQ(readText(job.path), before);
    EXPECT_TRUE(files::is_empty(staging));

    const auto uploaded = service.stateFolder() + "/objects/community/incoming";
    ASSERT_EQ(std::distance(files::directory_iterator(uploaded), files::directory_iterator{}), 1);
    // directory_iterator promises no order, so taking the first entry relies on the count of one
    // asserted just before.
    const auto copy = files::directory_iterator(uploaded)->path().string();
    const auto bytes = readText(copy);
    // The slashes in "/home/" matter: the description ends in the plain word "home", which gives
    // nothing away and may stay.
    for (const char* secret : {"alice", "/home/", "example.com", "certificate"})
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
    const auto head = fmt::readQub6Head(copy);
    ASSERT_TRUE(head) << head.error().message;
    EXPECT_EQ(fmt::findExtra(head->mtad.extras, fmt::publisherCertificateKey), nullptr);
    const auto record = fmt::community::findCommunityRecord(head->mtad.extras);
    ASSERT_EQ(record.state, fmt::community::CommunityRecordRead::State::Valid);
    EXPECT_EQ(record.record.id, outcome.qubId);
    EXPECT_EQ(record.record.handle, "Drummer");
    EXPECT_EQ(record.record.version, 1u);
    EXPECT_EQ(record.record.sharedAt, 1797466219u);

    // The notes come in a fixed order, the description before the sample name. The removed
    // certificate adds no note.
    EXPECT_EQ(outcome.privacyNotes,
        (std::vector<PrivacyNote>{{"description", PrivacyNoteKind::emailAddress},
            {"sample name", PrivacyNoteKind::folderName}}));
    EXPECT_EQ(steps.front(), ShareStep::checking);
    EXPECT_EQ(steps.back(), ShareStep::live);
}

TEST_F(SharePipelineTest, RetriesAnUnreachablePutThreeTimesTwoSecondsApart)
{
    // With no "times" the fault keeps hitting the PUTs. Three pauses go with three PUTs, not two,
    // so the pauses do not lie only between the tries.
    service.setFaults(R"({"status_objects": {"status": 503}})");
    const auto outcome = share();
    EXPECT_EQ(outcome.kind, ShareStep::failed);
    EXPECT_EQ(outcome.status.code, CommunityStatus::Code::Offline);
    EXPECT_EQ(waits, (std::vector<std::uint64_t>{2000, 2000, 2000}));
    EXPECT_EQ(countOf("objects", "\"PUT\""), 3u);
    EXPECT_TRUE(files::is_empty(staging));
}

TEST_F(SharePipelineTest, RenewsTheTicketOnceOnARefusedPut)
{
    // One 403 costs a second ticket and a second PUT, and no more. A 403 that meets the renewed
    // ticket as well ends the share, with the HTTP status passed on in the outcome.
    service.setFaults(R"({"status_objects": {"status": 403, "times": 1}})");
    EXPECT_EQ(share().kind, ShareStep::live);
    EXPECT_EQ(countOf("api", "upload-ticket"), 2u);
    EXPECT_EQ(countOf("objects", "\"PUT\""), 2u);

    service.setFaults(R"({"status_objects": {"status": 403}})");
    const auto twice = share();
    EXPECT_EQ(twice.kind, ShareStep::failed);
    EXPECT_EQ(twice.status.http, 403);
}

TEST_F(SharePipelineTest, AnExpiredReservationIsMadeAgainOnceAndNoCopyStays)
{
    // A single expiry leads to a second reservation and the share still goes live. When the new
    // reservation expires too, the share gives up with ReservationExpired; the staging folder must
    // be empty either way.
    service.setFaults(R"({"expire_reservation": {"times": 1}})");
    EXPECT_EQ(share().kind, ShareStep::live);
    EXPECT_EQ(countOf("api", "upload-reserve"), 2u);
    EXPECT_TRUE(files::is_empty(staging));

    service.setFaults(R"({"expire_reservation": {}})");
    const auto outcome = share();
    EXPECT_EQ(outcome.kind, ShareStep::failed);
    EXPECT_EQ(outcome.status.code, CommunityStatus::Code::ReservationExpired);
    EXPECT_TRUE(files::is_empty(staging));
}

TEST_F(SharePipelineTest, PollsAHundredAndTwentyTimesFiveSecondsApart)
{
    // 1000 polls lie far beyond the limit. The pipeline stops after 120 pauses of 5000 ms, which
    // is 600 seconds, and reports processing rather than failed, since the upload itself went
    // through.
    service.setFaults(R"({"live_after_polls": 1000})");
    const auto outcome = share();
    EXPECT_EQ(outcome.kind, ShareStep::processing);
    EXPECT_EQ(waits, std::vector<std::uint64_t>(120, 5000));
}

TEST_F(SharePipelineTest, ARefusedFileSendsNothing)
{
    // Replaces the path from SetUp. The file is checked before anything is reserved, so the steps
    // go straight from checking to failed.
    job.path = test::scratchPath("missing.qub");
    const auto outcome = share();
    EXPECT_EQ(outcome.kind, ShareStep::failed);
    EXPECT_EQ(outcome.refusal, ShareRefusal::notAFile);
    EXPECT_EQ(countOf("api", "upload-reserve"), 0u);
    EXPECT_EQ(steps, (std::vector<ShareStep>{ShareStep::checking, ShareStep::failed}));
}

TEST(PrivacyScrub, CleansTextsByTheirRules)
{
    std::vector<PrivacyNote> notes;
    // With pathCheck, a text that is a path as a whole shrinks to its last part, so "~/drums/"
    // becomes empty because nothing follows the last slash. Without it, only the user name inside
    // the path is replaced. An address goes together with one of the spaces around it, leaving
    // "one two". Texts without a dot after the @, or with an ending such as "c" or "c4", do not
    // count as addresses.
    const struct {
        std::string in, out;
        bool pathCheck;
    } cases[] = {
        {"C:\\Users\\bob\\Samples\\snare.wav", "snare.wav", true},
        {"see /home/carol/x for more", "see /home/USER/x for more", false},
        {"kick and/or snare", "kick and/or snare", true},
        {"one dan@mail.example.org two", "one two", true},
        {"user@host", "user@host", true},
        {"a@b.c", "a@b.c", true},
        {"a@b.c4", "a@b.c4", true},
        {"~/drums/", "", true},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        scrubText(notes, text, "x", c.pathCheck);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(PrivacyScrub, RefusesAHomeFolderWhereNothingIsCleaned)
{
    auto set = test::SampleSet::everything(100);
    // An extra entry of a sample is not rewritten. A home folder found there makes the scrub
    // return false, and place names where it was.
    set.model.samples[1].extras.push_back({90, fmt::cbor::encodeText("/Users/dave/x")});
    std::vector<PrivacyNote> notes;
    std::string place;
    EXPECT_FALSE(scrubPrivateData(set.model, notes, place));
    EXPECT_EQ(place, "sample details");
}

} // namespace
} // namespace bt6::core::store::community
