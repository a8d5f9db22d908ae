/*
 * Keeps the shell's library view and the hit editor's sample pane in step. The constructor puts
 * the library's two models on the shell's lane, links them with the pane's, listens to them and
 * takes over the owner hook of the hit editor's view, in that order. After that a lane chosen in
 * the shell comes in through laneSelected, and a model's rebuild goes out through modelRebuilt.
 * The destructor hands the hook back and undoes the pane's side of the links. Without an edit page
 * the library stays unlinked.
 */
#include "ui/shell/pages/LibraryPage.h"

#include "ui/edit/samples/SamplePane.h"
#include "ui/shell/ShellEditor.h"
#include "ui/shell/pages/EditPage.h"

namespace bt6::ui::shell {

using juce::NullCheckedInvocation;

LibraryPage::LibraryPage(ShellEditor& owner) : libraryView(owner.viewState, owner.viz), shell(owner)
{
    if (auto* editPage = shell.workspace.page<EditPage>(ViewId::Edit)) {
        editView = &editPage->editView;
        // Stays null when the hit editor has no pane of this type; the linking, the mirroring and
        // the teardown are then skipped.
        pane = dynamic_cast<edit::SamplePane*>(editView->samplePane());
    }
    const int lane = shell.laneSelection.current();
    libraryView.matchModel.setLane(lane, false);
    libraryView.browseModel.setLane(lane, false);
    linkSamplePane();
    wireShellHooks();

    // Added only after the linking, so the rebuilds made there do not reach modelRebuilt.
    forEachModel([this](library::LibraryViewModel& model) { model.addListener(*this); });

    if (editView != nullptr) {
        // Here editPage is the member, not the local of the lookup above. It keeps the former
        // owner, to which afterSync and requestRedetect pass their calls on.
        editPage = std::exchange(editView->hooks.owner, static_cast<edit::EditViewOwner*>(this));
    }
    hitEditorChanged();
    libraryView.syncFromModel();
}

void LibraryPage::afterSync()
{
    if (editPage != nullptr)
        editPage->afterSync();
    hitEditorChanged();
}

void LibraryPage::modelRebuilt(library::LibraryViewModel& model)
{
    // Selecting only on a difference, together with the early return in laneSelected, ends the
    // round trip. If the library's match model rebuilds on lane 3 while the shell is on 1, the
    // shell moves to 3, and laneSelected(3) finds the model there already.
    if (model.shared.lane != shell.laneSelection.current())
        shell.laneSelection.select(model.shared.lane);
}

void LibraryPage::requestRedetect()
{
    if (editPage != nullptr)
        editPage->requestRedetect();
}

LibraryPage::~LibraryPage()
{
    shell.agreeCommunityTerms = nullptr;
    if (editView != nullptr)
        editView->hooks.owner = editPage;
    // The pane outlives this page, while libraryView goes with it. Left alone, the pane's
    // callbacks and peers would point at the destroyed page and its models.
    if (pane != nullptr) {
        pane->matchModel.removeListener(*this);
        pane->browseModel.removeListener(*this);
        pane->onAutoPreviewChanged = nullptr;
        pane->onHeatmapChanged = nullptr;
        pane->matchModel.peer = pane->browseModel.peer = nullptr;
        pane->rankedList.unlink();
        pane->matchMap.unlinkPeer();
        pane->browseMap.unlinkPeer();
    }
}

void LibraryPage::linkSamplePane()
{
    if (pane == nullptr)
        return;
    library::LibraryViewModel::linkPeers(libraryView.matchModel, pane->matchModel);
    libraryView.matchModel.rebuild(true, false);
    library::LibraryViewModel::linkPeers(libraryView.browseModel, pane->browseModel);
    libraryView.browseModel.rebuild(true, false);
    libraryView.matchMap.linkPeer(pane->matchMap);
    libraryView.browseMap.linkPeer(pane->browseMap);
    library::RankedPane::link(libraryView.rankedList, pane->rankedList);
    libraryView.fileBrowser.setTwin(&pane->fileBrowser);

    pane->onAutoPreviewChanged = [this](bool) { libraryView.syncFromModel(); };
    pane->onHeatmapChanged = [this](bool) { libraryView.matchMap.setHeatmap(shell.viewState.mapHeatmap()); };
}

void LibraryPage::wireShellHooks()
{
    shell.agreeCommunityTerms = [this] { libraryView.agreeCommunityTerms(); };
    closeStoreCard = shell.deferredOverlayClose();
    libraryView.frame = this;
}

void LibraryPage::askCommunityTerms(std::function<void()> onAgreed)
{
    shell.askCommunityTerms(std::move(onAgreed));
}

void LibraryPage::showModal(std::unique_ptr<juce::Component> modal)
{
    shell.overlayHost.showCard(std::move(modal), OverlayKind::Library);
}

void LibraryPage::storeModalClosed()
{
    NullCheckedInvocation::invoke(closeStoreCard);
}

void LibraryPage::autoPreviewChanged(bool on)
{
    if (pane != nullptr)
        pane->autoPreview->setToggleState(on, juce::dontSendNotification);
}

void LibraryPage::heatmapChanged(bool)
{
    if (pane != nullptr)
        pane->syncHeatmap();
}

void LibraryPage::forEachModel(const std::function<void(library::LibraryViewModel&)>& visit)
{
    visit(libraryView.matchModel);
    visit(libraryView.browseModel);
    if (pane != nullptr) {
        visit(pane->matchModel);
        visit(pane->browseModel);
    }
}

void LibraryPage::setCompact(bool compact)
{
    libraryView.setCompactHeader(compact);
}

void LibraryPage::laneSelected(int lane)
{
    if (libraryView.matchModel.shared.lane == lane)
        return;
    libraryView.matchModel.setLane(lane, false);
    libraryView.browseModel.setLane(lane, false);
    libraryView.syncFromModel();
}

void LibraryPage::inputModeChanged(params::InputMode mode)
{
    const bool wholeKit = mode == params::InputMode::Kit;
    forEachModel([wholeKit](library::LibraryViewModel& model) {
        model.singleLaneMode = wholeKit;
        // The merge depends on the flag set just before; a model for which it reports false is not
        // committed.
        if (model.applyMerge())
            model.commit();
    });
    libraryView.setStemChipsShown(wholeKit);
    libraryView.syncFromModel();
}

void LibraryPage::shown(ViewId)
{
    libraryView.syncFromModel();
}

bool LibraryPage::handleShortcut(const juce::KeyPress& key)
{
    const int step = arrowStep(key);
    if (step == 0)
        return false;
    const auto& mode = libraryView.matchModel.shared.mode;
    // In browser mode the file browser decides whether the key was used. Community mode uses up
    // the arrow without moving anything. In other modes the ranked list gets the step of -1 or 1,
    // and its answer is passed on.
    if (mode == "browser")
        return libraryView.fileBrowser.keyPressed(key);
    return mode == "community" || libraryView.rankedList.stepSelection(step);
}

int arrowStep(const juce::KeyPress& key)
{
    if (key.isKeyCode(juce::KeyPress::upKey))
        return -1;
    return key.isKeyCode(juce::KeyPress::downKey) ? 1 : 0;
}

void LibraryPage::hitEditorChanged()
{
    if (editView == nullptr)
        return;
    const auto heading = editView->sampleReadoutTexts();
    libraryView.setLoadedSample({.name = heading.title, .detail = heading.detail, .extra = heading.line});
    libraryView.setEditQubEnabled(editView->laneHasQub());
}

} // namespace bt6::ui::shell
