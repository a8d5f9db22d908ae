/*
 * Joins the hit editor to the shell: the lane, input mode, edit lock and keys come in, and the
 * lane chosen in the view goes back. Engine values pass both ways, from the model through its
 * hooks and from the mirror through `engineFieldsChanged`. While hits can be edited,
 * `handleShortcut` tries a key for stepping through the hits, then for the detail lane, then for
 * the sample pane; otherwise the pane alone gets it.
 */
#include "ui/shell/pages/EditPage.h"

#include "ui/edit/detail/DetailLane.h"
#include "ui/edit/samples/SamplePane.h"
#include "ui/qubedit/chooser/SampleChooser.h"
#include "ui/shell/ShellEditor.h"
#include "ui/shell/pages/LibraryPage.h"

namespace bt6::ui::shell {

EditPage::EditPage(ShellEditor& owner, const core::Clock& clock)
    : editView(owner.apvts, owner.undoHost, owner.viz, owner.viewState, clock), shell(owner),
      redetect(editView, owner.overlayHost, owner.undoHost)
{
    auto& model = editView.model;
    model.selectLane(shell.laneSelection.current());
    // The hooks hold a pointer to the shell's mirror, not a copy, so the mirror must outlive them.
    model.engineWriteHook = std::bind_front(&EngineMirror::write, &shell.engineMirror);
    model.engineReadHook = std::bind_front(&EngineMirror::read, &shell.engineMirror);
    editView.hooks.owner = this;
    installSamplePane();
}

void EditPage::afterSync()
{
    redetect.refreshControl();
    // The reverse of `laneSelected`: the model's lane becomes the shell's selection.
    shell.laneSelection.select(editView.model.currentLane());
}

void EditPage::requestRedetect()
{
    redetect.request();
}

void EditPage::installSamplePane()
{
    auto pane = std::make_unique<edit::SamplePane>(shell.viewState);
    pane->onMapExpandedChanged = [this] {
        // Expanding the map does not change the view's size, so `resized` has to be called by
        // hand.
        editView.resized();
        editView.repaint();
    };
    editView.setSamplePane(std::move(pane));
}

edit::SamplePane* EditPage::samplePane() const
{
    return dynamic_cast<edit::SamplePane*>(editView.samplePane());
}

void EditPage::shown(ViewId)
{
    if (auto* pane = samplePane())
        pane->refreshLoaded(editView.model.currentLane());
}

// The body runs before the members are destroyed, and `redetect` goes before `editView`. With the
// owner still set, a commit from the dying view could reach a page whose `redetect` is gone.
EditPage::~EditPage()
{
    // The view commits its open gestures as it goes, and the other pages have gone before.
    editView.hooks.owner = nullptr;
}

void EditPage::engineFieldsChanged()
{
    auto& model = editView.model;
    model.beginBatch();
    shell.engineMirror.forEachValue(
        [&model](edit::EngineField field, int lane, float value) { model.updateEngineCache(field, lane, value); });
    model.endBatch();
}

void EditPage::inputModeChanged(params::InputMode mode)
{
    using edit::ViewMode;
    editView.model.setMode(mode == params::InputMode::Kit    ? ViewMode::Kit
                           : mode == params::InputMode::Drum ? ViewMode::Drum
                                                     : ViewMode::Live);
}

void EditPage::setEditLocked(bool locked)
{
    // Open gestures end before the model is locked. The lane's flag comes last, as `canEditHits`
    // reads the capture view just set; after an unlock it can still be false while `editsBlocked`
    // holds.
    if (locked)
        editView.finishGestures();
    editView.model.setCaptureView(locked);
    editView.detailLane().setEditable(canEditHits());
}

bool EditPage::handleShortcut(const juce::KeyPress& key)
{
    if (!canEditHits())
        return stepSamplePane(key);
    if (key.isKeyCode(juce::KeyPress::tabKey)) {
        editView.stepSelectedHit(key.getModifiers().isShiftDown() ? -1 : +1);
        return true;
    }

    // A lane that has the focus has already turned the key down.
    auto& lane = editView.detailLane();
    if (!edit::LaneKeys::wantsKey(key) || lane.hasKeyboardFocus(false))
        return stepSamplePane(key);
    // The focus sends later keys to the lane first, but this one has been delivered already and is
    // passed on by hand. JUCE expects a component to be showing when it takes the focus.
    if (lane.isShowing())
        lane.grabKeyboardFocus();
    return lane.keyPressed(key);
}

bool EditPage::stepSamplePane(const juce::KeyPress& key)
{
    auto* pane = samplePane();
    const int step = arrowStep(key);
    if (pane == nullptr || step == 0)
        return false;
    if (pane->matchModel.shared.mode == "browser")
        return pane->fileBrowser.keyPressed(key);
    return pane->rankedList.stepSelection(step);
}

void EditPage::backgroundPressed(juce::Component& pressed)
{
    auto& model = editView.model;
    if (editView.isLaneSurface(pressed) || !model.selection())
        return;
    // The sample chooser answers its own presses: the hit that a row is chosen for stays selected.
    for (const juce::Component* within = &pressed; within != nullptr; within = within->getParentComponent())
        if (dynamic_cast<const qubedit::SampleChooser*>(within) != nullptr)
            return;
    model.setSelection(std::nullopt);
    model.notifyChanged();
}

juce::Component* EditPage::kitNoticeAnchor()
{
    return &editView.detailLane();
}

bool EditPage::canEditHits() const
{
    return !editView.model.editsBlocked() && !editView.model.captureView();
}

} // namespace bt6::ui::shell
