/*
 * Runs CommunityUpkeep with a library view, a community host and a ledger of installed files
 * against a loopback service. A test publishes sets, calls a sync method and pumps the message
 * loop until the answer shows up in the view or the upkeep. Availability and the update record are
 * shared by the whole process, so the fixture resets both before each test. A finished download is
 * installed by the test itself, in the steps the editor would take.
 */
#include "ui/editor/community/CommunityUpdateRecord.h"
#include "ui/editor/community/CommunityUpkeep.h"

#include "NoteSide.h"
#include "format/SampleSet.h"
#include "store/community/CommunityAddresses.h"
#include "store/community/CommunityRecord.h"
#include "store/host/StoreHost.h"
#include "support/LoopbackStore.h"
#include "support/MessageLoop.h"
#include "support/gui/Stage.h"
#include "ui/library/LibraryView.h"
#include "ui/widgets/choices/B6ViewTabs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bt6::ui::editor {
namespace {

namespace cs = core::store::community;
namespace files = std::filesystem;

// Stamps the id and version into a complete sample set, writes it out and returns the file's
// bytes. The version is part of the file name, so versions 3 and 4 of "kit9" don't overwrite each
// other.
std::vector<std::uint8_t> communitySet(const std::string& id, std::uint64_t version)
{
    auto set = test::SampleSet::everything(200);
    EXPECT_TRUE(fmt::community::setCommunityRecord(set.model.mtad, {id, "sharer", version, 0, {}}));
    std::ifstream in(set.write(id + "-v" + std::to_string(version) + ".qub"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// The library page on the screen over a community client of the loopback service, with one set downloaded at
/// version 3.
struct CommunityUpdates : testing::Test {
    CommunityUpdates()
    {
        test::startMessageThread();
        communityAvailability() = CommunityAvailability::unknown;
        communityUpdateRecord() = {};
        // The folder has to exist before the stream below opens its file, as opening a stream
        // creates no directories.
        files::create_directories(store.setup().communityFolder);
        const auto bytes = communitySet("kit9", 3);
        // The temporary stream closes at the end of this statement, so the whole file is on disk
        // before the ledger points to it.
        std::ofstream(installedPath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
        ledger.setPaths("kit9", {installedPath});
        stage.show(view);
        // Starts hidden so that each test decides when the library counts as shown.
        stage.setVisible(false);
        stage.addToDesktop(0);
    }

    // Null means the installed file carries no label at the moment.
    const library::CommunityUpdate* label() const { return view.matchModel.communityUpdateFor(installedPath); }

    // Declaration order matters: the store is built from the service, the host from the store, and
    // the upkeep refers to nearly everything above it. Destruction runs in reverse, so the upkeep
    // goes first.
    test::LoopbackService service;
    core::store::StoreHost store{test::loopbackStoreSetup(service)};
    cs::CommunityHost host{store};
    core::store::FileLedger ledger{test::scratchPath("installed-community.txt")};
    const std::string installedPath = store.setup().communityFolder + "/Kit.qub";
    shell::ViewState state;
    viz::B6VizService ticker;
    test::Stage stage{1200, 800};
    library::LibraryView view{state, ticker};
    widgets::B6ViewTabs tabs{{"TRIGGER", "MIX", "MIDI", "LIBRARY"}};
    // Empty until a test sets it; the upkeep reads it through a callback and so sees the value
    // current at each call.
    std::shared_ptr<const lib::Bpsr6> recording;
    int mapRefreshes = 0;
    CommunityUpkeep upkeep{view, tabs,
        CommunityUpkeep::Env{.host = [this] { return &host; },
            .installedCommunity = [this] { return &ledger; },
            .matchTarget = [this] { return recording; },
            .refreshMapRows = [this] { ++mapRefreshes; }}};
};

/// A descriptor of 57 equal values as the match set carries it.
std::string descriptorMember(float value)
{
    // Writes each float low byte first whatever the machine's own order: 0.25f has the bits
    // 0x3E800000 and becomes 00 00 80 3E.
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < cs::descriptorValues; ++i) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
    // Yields bare JSON members without braces, which lets callers append more, such as a name.
    return R"("drum":"kick","d":")" + cs::base64Encode(bytes) + "\"";
}

TEST_F(CommunityUpdates, AnOlderDownloadShowsUpdateThenItsPercentAndThenNothing)
{
    service.publish("kit9", 4, "Kit.qub", communitySet("kit9", 4));
    upkeep.syncCommunityUpdates();
    EXPECT_EQ(label(), nullptr) << "nothing is checked while the library is hidden";

    stage.setVisible(true);
    upkeep.syncCommunityUpdates();
    ASSERT_TRUE(test::pumpUntil([this] { return label() != nullptr; }));
    EXPECT_EQ(label()->text, "UPDATE");
    EXPECT_FALSE(label()->highlighted);
    EXPECT_EQ(label()->communityId, "kit9");
    EXPECT_EQ(communityAvailability(), CommunityAvailability::available) << "the check was the probe";
    // One request served as both probe and version check.
    EXPECT_EQ(service.requests("api").size(), 1u);

    // Signing in comes after the check, so the check above ran without an account.
    ASSERT_TRUE(store.storeAccount()
                    .signIn(store.transport(), test::LoopbackService::email, test::LoopbackService::password, nullptr)
                    .ok());
    // The label turns into a percentage at once, before the message loop runs again.
    upkeep.startCommunityUpdate(installedPath);
    ASSERT_NE(label(), nullptr);
    EXPECT_TRUE(label()->text.ends_with("%")) << label()->text;
    EXPECT_TRUE(label()->highlighted);

    // What the editor's intake does with a finished download.
    std::vector<cs::CommunityHost::FinishedDownload> finished;
    // Polling ends with the first non-empty result, so a later call can't replace the list just
    // taken.
    ASSERT_TRUE(test::pumpUntil([&] {
        finished = host.takeFinishedDownloads();
        return !finished.empty();
    }));
    // The ledger gets the new path and the record its mark before the upkeep is told, so that it
    // reads up-to-date entries.
    ledger.setPaths(finished[0].id, finished[0].files);
    communityUpdateRecord().markChecked(finished[0].id);
    upkeep.downloadsInstalled();
    upkeep.syncCommunityUpdates();
    EXPECT_EQ(label(), nullptr);
    // The version now comes from the new file; 4 is no longer older than the published 4, hence no
    // label.
    EXPECT_EQ(upkeep.installed.copies.at("kit9").version, 4u);
}

TEST_F(CommunityUpdates, ACheckGivenUpByAClosingEditorLeavesTheProcessFreeToAskAgain)
{
    // The first request hangs for 30 seconds, which keeps it in flight while the editor closes.
    service.setFaults(R"({"stall": {"seconds": 30, "times": 1}})");
    stage.setVisible(true);
    upkeep.syncCommunityUpdates();
    // Waiting until the service has seen the request makes sure that a check under way is dropped,
    // not one still unsent.
    ASSERT_TRUE(test::pumpUntil([this] { return !service.requests("api").empty(); }));
    ASSERT_EQ(communityAvailability(), CommunityAvailability::probing) << "the check stands for the probe";

    upkeep.dropPendingRequests();
    host.shutdown();
    // Availability outlives this editor; left at probing, it would describe a check that nobody is
    // waiting for.
    EXPECT_EQ(communityAvailability(), CommunityAvailability::unknown);
    EXPECT_EQ(communityUpdateRecord().inFlight, 0u);
    // The third argument is false, so the retry works without the library being shown anew.
    const auto again = communityUpdateRecord().plan({"kit9"}, true, false, communityAvailability());
    ASSERT_TRUE(again.has_value()) << "nothing is in flight any more";
    EXPECT_EQ(again->ids, std::vector<std::string>{"kit9"}) << "the id was not checked and is asked again";
}

TEST_F(CommunityUpdates, TheMapToggleFetchesTheMatchSetAndThenTheRowsOfSetsNotOnDisk)
{
    // The ten-byte payloads are mere filler, as this test downloads nothing; the descriptor and
    // name are what count.
    service.publish("near1", 1, "Near.qub", std::vector<std::uint8_t>(10, 1), descriptorMember(0.2f) + R"(,"name":"Near")");
    service.publish("near2", 1, "Near2.qub", std::vector<std::uint8_t>(10, 2), descriptorMember(0.4f) + R"(,"name":"Nearer")");
    service.publish("kit9", 4, "Kit.qub", std::vector<std::uint8_t>(10, 3), descriptorMember(0.3f));
    view.setCommunitySide(std::make_unique<test::NoteSide>());
    state.setCommunityTermsAgreed(1);
    // Set by hand so that no probe adds to the requests counted at the end.
    communityAvailability() = CommunityAvailability::available;
    view.setCommunityAvailable(true);
    stage.setVisible(true);
    upkeep.syncMapCommunity();
    EXPECT_TRUE(service.requests("api").empty()) << "nothing while the toggle is off";

    view.matchModel.setLane(core::Lane::Kick, false);
    view.matchMap.communityShown = true;
    auto target = std::make_shared<lib::Bpsr6>();
    // Map points need a recording with reference features to be placed against.
    target->reference = lib::FeatureVector{};
    recording = target;
    upkeep.syncMapCommunity();
    // Three sets are published, but "kit9" is in the ledger, so details are fetched for two.
    ASSERT_TRUE(test::pumpUntil([this] { return upkeep.mapCommunity.rows.size() == 2; }));
    const auto rows = upkeep.mapRowsForLane(0);
    ASSERT_EQ(rows.size(), 2u) << "the set on disk is left out";
    for (const auto& row : rows) {
        EXPECT_TRUE(row.hasMapPoint);
        EXPECT_FALSE(row.name.empty());
    }
    // The descriptors hold 0.2 and 0.4 throughout, which must give different positions.
    EXPECT_NE(rows[0].mapX, rows[1].mapX) << "different sounds lie apart";
    EXPECT_GE(mapRefreshes, 2);
    const auto asked = service.logText("api");
    EXPECT_NE(asked.find("match-set"), std::string::npos);
    // One request for the match set and one for both rows together, not one per set.
    EXPECT_EQ(service.requests("api").size(), 2u);
}

} // namespace
} // namespace bt6::ui::editor
