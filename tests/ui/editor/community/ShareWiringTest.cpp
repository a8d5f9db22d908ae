/*
 * Follows one share through a real editor and a loopback service: from a ranked row to the sheet,
 * an audition, the upload and the note that it leaves. The fixture puts the editor on a desktop
 * window with the library selected and the terms agreed, so that the row's callback leads straight
 * to the sheet. The share runs in the background while the test pumps messages, and a wiring tick
 * then brings its note to the upkeep.
 */
#include "ui/editor/community/CommunityWiring.h"

#include "sources/preview/PreviewPlayer.h"
#include "store/host/StoreHost.h"
#include "ui/community/share/ShareSheet.h"
#include "ui/shell/pages/LibraryPage.h"

#include "support/LoopbackService.h"
#include "ui/editor/EditorRig.h"

#include <filesystem>

namespace bt6::test {
namespace {

namespace files = std::filesystem;
using namespace core::store;
using ui::community::logic::SheetStage;

// Keeps the store's data and community folders under the test's scratch folder and points its
// transport at the loopback service. The last part of each path, x, is cut off again by
// parent_path, which leaves the folder.
StoreSetup setupFor(const LoopbackService& service)
{
    StoreSetup setup;
    setup.dataFolder = files::path(scratchPath("data/x")).parent_path().string();
    setup.communityFolder = files::path(scratchPath("Qub Files/Community/x")).parent_path().string();
    setup.transport = {service.api(), service.trustFile()};
    setup.objects = {service.objects(), service.delivery()};
    return setup;
}

class ShareWiringTest : public EditorRig {
protected:
    ShareWiringTest()
    {
        editor.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        editor.setVisible(true);
        shell.selectView(ui::shell::ViewId::Library);
        shell.viewState.setCommunityTermsAgreed(1);
    }

    ~ShareWiringTest() override { editor.removeFromDesktop(); }

    ui::library::LibraryView& view()
    {
        return shell.workspace.page<ui::shell::LibraryPage>(ui::shell::ViewId::Library)->libraryView;
    }

    std::vector<std::string> lanePaths() const
    {
        std::vector<std::string> paths;
        for (int lane = 0; lane < core::laneCount; ++lane)
            paths.push_back(loadout.sets.path(lane));
        return paths;
    }

    // The order matters: setupFor reads the service's addresses and trust file while the store is
    // being built.
    LoopbackService service;
    StoreHost store{setupFor(service)};
};

TEST_F(ShareWiringTest, ARankedRowSharesItsFileAChipAuditionsAndTheClosedSheetLeavesANote)
{
    ASSERT_TRUE(store.storeAccount()
                    .signIn(store.transport(), LoopbackService::email, LoopbackService::password, nullptr)
                    .ok());
    const auto path = scratchPath("Starter Snare.qub");
    files::copy_file(buildPath("Brontal 6.vst3/Contents/Resources/Qub Files/Snare Drums/Starter Snare.qub"), path);
    keepScoutOff(core::Lane::Snare);
    const auto lanesBefore = lanePaths();

    ui::editor::CommunityWiring wiring(editor.context(), editor.libraryServices(), store);
    std::string stored;
    ASSERT_TRUE(wiring.communityHost()->communityBackend().setHandle("Drummer", stored, nullptr).ok());
    // Returns true at once, so the share goes from one status poll to the next without real
    // waiting.
    wiring.communityHost()->setShareWait([](std::uint64_t, const std::atomic<bool>*) { return true; });
    ASSERT_TRUE(view().rankedList.onShareQub);
    view().rankedList.onShareQub(juce::File(path));

    auto* sheet = dynamic_cast<ui::community::ShareSheet*>(shell.shareLayer.currentCard());
    ASSERT_NE(sheet, nullptr);
    // Held by the sharing service, so this reference stays usable after the sheet is closed below.
    auto& session = *wiring.sharing()->service().allSessions().at(0);
    ASSERT_TRUE(pumpUntil([&] {
        return session.model.stage == SheetStage::ready &&
               session.model.handle.state == ui::community::logic::HandleState::known;
    }));
    ASSERT_FALSE(sheet->articulationChips().empty());
    sheet->articulationChips()[0]->triggerClick();
    pumpPending();
    EXPECT_NE(processor->previewPlayer().playhead().clip, nullptr);
    // The chip plays through the preview player alone; the lanes keep their sets.
    EXPECT_EQ(lanePaths(), lanesBefore);

    session.model.rightsConfirmed = true;
    // The model was changed directly, so the sheet must take up the confirmed rights before its
    // button is clicked.
    sheet->refresh();
    sheet->shareButton().triggerClick();
    pumpPending();
    EXPECT_EQ(session.model.stage, SheetStage::sending);
    shell.shareLayer.close();
    // The share carries on without its sheet, and the tick that follows turns its result into a
    // live note.
    ASSERT_TRUE(pumpUntil([&] { return session.model.stage == SheetStage::live; }));
    wiring.tick(false);
    ASSERT_EQ(wiring.upkeep().liveNotes.size(), 1u);
    EXPECT_EQ(wiring.upkeep().liveNotes[0].communityId, session.model.liveId());
    wiring.editorClosing();
}

} // namespace
} // namespace bt6::test
