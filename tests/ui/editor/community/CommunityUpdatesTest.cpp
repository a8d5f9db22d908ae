#include "ui/editor/community/CommunityUpdateRecord.h"
#include "ui/editor/community/CommunityUpkeep.h"

#include "format/SampleSet.h"
#include "store/community/CommunityRecord.h"
#include "store/host/StoreHost.h"
#include "support/LoopbackService.h"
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

std::vector<std::uint8_t> communitySet(const std::string& id, std::uint64_t version)
{
    auto set = test::SampleSet::everything(200);
    EXPECT_TRUE(fmt::community::setCommunityRecord(set.model.mtad, {id, "sharer", version, 0, {}}));
    std::ifstream in(set.write(id + "-v" + std::to_string(version) + ".qub"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

core::store::StoreSetup setupFor(const test::LoopbackService& service)
{
    core::store::StoreSetup setup;
    setup.dataFolder = files::path(test::scratchPath("data/x")).parent_path().string();
    setup.communityFolder = files::path(test::scratchPath("Qub Files/Community/x")).parent_path().string();
    setup.transport = {service.api(), service.trustFile()};
    setup.objects = {service.objects(), service.delivery()};
    return setup;
}

/// The library page on the screen over a community client of the loopback service, with one set downloaded at
/// version 3.
struct CommunityUpdates : testing::Test {
    CommunityUpdates()
    {
        test::startMessageThread();
        communityAvailability() = CommunityAvailability::unknown;
        communityUpdateRecord() = {};
        files::create_directories(store.setup().communityFolder);
        const auto bytes = communitySet("kit9", 3);
        std::ofstream(installedPath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
        ledger.setPaths("kit9", {installedPath});
        stage.show(view);
        stage.setVisible(false);
        stage.addToDesktop(0);
    }

    const library::CommunityUpdate* label() const { return view.matchModel.communityUpdateFor(installedPath); }

    test::LoopbackService service;
    core::store::StoreHost store{setupFor(service)};
    cs::CommunityHost host{store};
    core::store::FileLedger ledger{test::scratchPath("installed-community.txt")};
    const std::string installedPath = store.setup().communityFolder + "/Kit.qub";
    shell::ViewState state;
    viz::B6VizService ticker;
    test::Stage stage{1200, 800};
    library::LibraryView view{state, ticker};
    widgets::B6ViewTabs tabs{{"TRIGGER", "MIX", "MIDI", "LIBRARY"}};
    CommunityUpkeep upkeep{view, tabs,
        CommunityUpkeep::Env{.host = [this] { return &host; }, .installedCommunity = [this] { return &ledger; }}};
};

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
    EXPECT_EQ(service.requests("api").size(), 1u);

    ASSERT_TRUE(store.storeAccount()
                    .signIn(store.transport(), test::LoopbackService::email, test::LoopbackService::password, nullptr)
                    .ok());
    upkeep.startCommunityUpdate(installedPath);
    ASSERT_NE(label(), nullptr);
    EXPECT_TRUE(label()->text.ends_with("%")) << label()->text;
    EXPECT_TRUE(label()->highlighted);

    // What the editor's intake does with a finished download.
    std::vector<cs::CommunityHost::FinishedDownload> finished;
    ASSERT_TRUE(test::pumpUntil([&] {
        finished = host.takeFinishedDownloads();
        return !finished.empty();
    }));
    ledger.setPaths(finished[0].id, finished[0].files);
    communityUpdateRecord().markChecked(finished[0].id);
    upkeep.downloadsInstalled();
    upkeep.syncCommunityUpdates();
    EXPECT_EQ(label(), nullptr);
    EXPECT_EQ(upkeep.installed.copies.at("kit9").version, 4u);
}

} // namespace
} // namespace bt6::ui::editor
