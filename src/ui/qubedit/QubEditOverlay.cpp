/*
 * Holds the set editor together: it creates the flows for saving, menus, sample editing,
 * importing, sorting and room review, and gives them hooks that lead back here after an edit. They
 * work on one shared view, whose model holds the samples, the filter and the selection. An edit
 * goes through postEditRefresh, which either refills the existing columns or rebuilds them when
 * the structure no longer fits. Changes of the undo history arrive as change messages and take the
 * same path, and they also update the unsaved state that is reported to the bundle. Beside this, a
 * visualisation tick lights up the samples that the lane has played.
 */
#include "ui/qubedit/QubEditOverlay.h"

#include "core/Utf8.h"
#include "core/text/MessageText.h"
#include "sources/preview/PreviewService.h"
#include "ui/qubedit/logic/MatcherRoomMatching.h"
#include "ui/qubedit/logic/NameRules.h"
#include "ui/qubedit/logic/QubCommands.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/Theme.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <algorithm>
#include <array>

namespace bt6::ui::qubedit {

namespace {

constexpr int marginPx = 10;
constexpr int headerPx = 36;
constexpr int buttonPx = 34;
constexpr int stripGapPx = 16;
constexpr int stripRowPx = 48;
constexpr int rowGapPx = 6;
constexpr int detailPx = 56;
constexpr int zoomRowPx = 34;
constexpr int frameInsetPx = 5;
constexpr int axisPx = 32;
constexpr int scrollBarPx = 10;
constexpr int rightMarginPx = 12;
constexpr int playedCapacity = 64;
constexpr double zoomButtonStep = 0.5;
constexpr double wheelZoomStep = 0.25;
constexpr int failureCode = 420;

} // namespace

// Everything below reads the dependencies from the bundle, because deps has been moved from.
// Without an asker the questions go through AlertPrompts on this component.
QubEditOverlay::QubEditOverlay(QubEditDeps deps, std::unique_ptr<OverlayPrompts> asker)
    : bundle(std::move(deps)), prompts(asker != nullptr ? std::move(asker) : std::make_unique<AlertPrompts>(*this))
{
    saving = std::make_unique<SaveFlow>(bundle, view, *prompts,
                                        SaveFlow::Hooks{.refreshAfterEdit = [this] { postEditRefresh(); },
                                                        .reportDirty = [this] { notifyDirtyChanged(); }});
    menus = std::make_unique<SetMenus>(view, history, *prompts, *this, strips.roomOrder(), strips.articulationOrder(),
                                       SetMenus::Hooks{.afterEdit = [this] { postEditRefresh(); },
                                                       .renameArticulation =
                                                           [this](int tab) { beginRenameArticulation(tab); },
                                                       .openSampleEditor =
                                                           [this](std::uint64_t uid) { openSampleEditor(uid); }});
    sampleEditing = std::make_unique<SampleEditing>(
        view, *this, bundle, *prompts,
        SampleEditing::Hooks{.afterEdit = [this] { postEditRefresh(); },
                             .afterClose =
                                 [this] {
                                     grabKeyboardFocus();
                                     refreshView();
                                 },
                             .ownHistory = [this]() -> juce::UndoManager& { return history.undoManager(); }});
    adding = std::make_unique<AddFromAudio>(
        view, *this, bundle, *prompts,
        AddFromAudio::Hooks{.afterAdd = [this] { aimFiltersAtImport(); },
                            .beginGroup = [this](const juce::String& name) { beginImportGroup(name); },
                            .endGroup = [this] { endImportGroup(); }});
    sorting = std::make_unique<HitSort>(
        view, *this,
        HitSort::Hooks{.refresh = [this] { postEditRefresh(); },
                       .tell = [this](const std::string& title, const std::string& text) {
                           prompts->ask(OverlayPrompts::Look::Plain, title, text, {"OK"}, {});
                       }});
    // Has to exist before buildChrome, which places its button among the strips, and before the
    // first resized, which places the panel.
    levelPanel = std::make_unique<LevelPanelToggle>(
        view.model, *this, bundle,
        LevelPanelToggle::Hooks{.stripOrder = [this] { return std::span<const std::int32_t>(strips.roomOrder()); },
                                .afterEdit = [this] { postEditRefresh(); }});
    reviewing = std::make_unique<RoomReviewFlow>(view, history, *this,
                                                 RoomReviewFlow::Hooks{.afterEdit = [this] { postEditRefresh(); }});
    // The bands and the snapshot scheduler call this member through a lambda instead of copying
    // it, so a clock assigned later reaches them too.
    clockMs = [] { return juce::Time::getMillisecondCounter(); };
    setNameAndTitle(*this, "Qub editor");
    view.model.historySink = &history;
    // One matcher serves all editors. Being static, it outlives them, so the pointer in the view
    // stays valid.
    static const logic::MatcherRoomMatching roomMatcher;
    view.roomMatching = &roomMatcher;
    view.setSaveFolders(bundle.cachedQubPath, bundle.suggestedFolder, bundle.suggestedName);
    flows.openFromBundle();
    sorting->startPolling();
    view.auditionPcm = [this](std::span<const float> samples, std::int32_t channels, std::int32_t rate) {
        if (bundle.preview != nullptr)
            bundle.preview->playBuffer(samples, channels, rate);
    };
    view.auditionFile = [this](const std::string& path, std::uint64_t uid) {
        if (bundle.preview == nullptr)
            return;
        // A deleted or unknown sample leaves this null, and the audition then falls through to the
        // whole file with no articulation named.
        const auto* sample = view.model.isLive(uid) ? view.model.findSample(uid) : nullptr;
        if (bundle.setPreview != nullptr && sample != nullptr) {
            // The source index counts from 0 and the preview from 1, so index 0 plays sample 1.
            bundle.setPreview->playSample(path, sample->sourceIndex + 1);
            return;
        }
        const auto& articulations = view.model.articulations;
        // The sample's articulation is an index into the model's list, while the preview wants the
        // id stored there. An index outside the list, such as 4 among four articulations, is
        // passed on as -1.
        const bool known = sample != nullptr && sample->articulation >= 0 &&
                           static_cast<std::size_t>(sample->articulation) < articulations.size();
        bundle.preview->previewQub(
            path, known ? static_cast<int>(articulations[static_cast<std::size_t>(sample->articulation)].id) : -1);
    };
    buildChrome();
    rebuildStructure();
    notifyDirtyChanged();
    if (bundle.snapshots != nullptr) {
        snapshots = std::make_unique<SnapshotScheduler>(
            bundle, view, [this] { notifyDirtyChanged(); }, [this] { return clockMs(); });
        snapshotTimer.onTick = [this] { snapshots->tick(); };
        // The scheduler does its work in ticks, and a live lane has an interval of its own.
        snapshotTimer.startTimer(bundle.liveLane ? SnapshotScheduler::liveTickMs : SnapshotScheduler::restingTickMs);
    }
    if (bundle.playedSamples != nullptr)
        bundle.playedSamples->record(true);
    if (bundle.vizService != nullptr)
        bundle.vizService->addClient(this);
}

QubEditOverlay::~QubEditOverlay()
{
    // The timer stops first, so that no tick comes after the last job has been handed over.
    snapshotTimer.stopTimer();
    if (snapshots != nullptr)
        snapshots->handOverLastJob();
    // The service was given a bare pointer to this component and must let go of it before the
    // component is gone.
    if (bundle.vizService != nullptr)
        bundle.vizService->removeClient(this);
    if (bundle.playedSamples != nullptr)
        bundle.playedSamples->record(false);
    // Withdraws the unsaved state if that was the last one reported, since no later call from this
    // editor could do so.
    if (dirtySent == true && bundle.snapshots != nullptr)
        bundle.snapshots->setDirty(false);
    history.undoManager().removeChangeListener(this);
}

void QubEditOverlay::dropUnsavedWork()
{
    if (bundle.snapshots != nullptr)
        bundle.snapshots->dropSnapshot(saving->snapshotKey());
    // The scheduler exists only when the bundle keeps snapshots, so without them neither step does
    // anything.
    if (snapshots != nullptr)
        snapshots->forgetEdits();
}

void QubEditOverlay::setReplaced()
{
    rebuildStructure();
    notifyDirtyChanged();
}

void QubEditOverlay::saveSet(std::function<void()> done)
{
    doSave(std::move(done));
}

void QubEditOverlay::doSave(std::function<void()> done)
{
    // The save runs inside the review's callback, not when this method returns. The lambda's copy
    // of done is const, so it is passed on without being moved.
    reviewing->reviewBeforeSave([this, done = std::move(done)] { saving->doSave(done); });
}

bool QubEditOverlay::acceptsDrops() const
{
    // Files are accepted only into a set that has loaded, and not while the editor of a single
    // sample is open over it.
    return view.openState == logic::OpenState::Loaded && sampleEditor() == nullptr;
}

std::int32_t QubEditOverlay::addDroppedFiles(const juce::StringArray& paths)
{
    if (!acceptsDrops() || paths.isEmpty())
        return 0;
    return adding->addAudioFiles(paths);
}

void QubEditOverlay::showChipMenu(std::uint64_t uid, juce::Point<int> screen)
{
    menus->showChipMenu(uid, screen);
}

void QubEditOverlay::applyChipMenuChoice(const std::vector<std::uint64_t>& targets, int choice)
{
    menus->applyChipMenuChoice(targets, choice);
}

void QubEditOverlay::showDefMenu(bool isRoom, int tab, juce::Point<int> screen)
{
    menus->showDefMenu(isRoom, tab, screen);
}

bool QubEditOverlay::canDeleteDef(bool isRoom, int index) const
{
    return menus->canDeleteDef(isRoom, index);
}

void QubEditOverlay::confirmDeleteDef(bool isRoom, int index)
{
    menus->confirmDeleteDef(isRoom, index);
}

void QubEditOverlay::showBandMenu(std::int32_t band, juce::Point<int> screen)
{
    menus->showBandMenu(band, screen);
}

void QubEditOverlay::confirmDeleteBand(std::int32_t band)
{
    menus->confirmDeleteBand(band);
}

void QubEditOverlay::confirmDelete(std::vector<std::uint64_t> uids)
{
    menus->confirmDelete(std::move(uids));
}

void QubEditOverlay::buildChrome()
{
    header.addTo(*this, bundle.shareHook != nullptr);

    strips.addTo(*this, levelPanel->button());

    zoomOut.setTitle("Zoom out");
    zoomOut.setTooltip("Zoom out");
    // A button has no pointer position to zoom around and passes -1. The wheel passes the distance
    // from the left edge of the bands, which is 0 or more.
    zoomOut.onClick = [this] { setZoom(bands.zoom() - zoomButtonStep, -1.0); };
    zoomIn.setTitle("Zoom in");
    zoomIn.setTooltip("Zoom in");
    zoomIn.onClick = [this] { setZoom(bands.zoom() + zoomButtonStep, -1.0); };
    zoomLabel.setInterceptsMouseClicks(false, false);
    zoomLabel.setFont(makeFont(type::button));
    for (auto* control : std::initializer_list<juce::Component*>{&zoomOut, &zoomLabel, &zoomIn})
        addAndMakeVisible(*control);

    addAndMakeVisible(bands.vertical);
    addAndMakeVisible(bands.horizontal);
    // Undo and redo can also be started outside this component. The listener lets the view follow
    // them, and the destructor takes it off again.
    history.undoManager().addChangeListener(this);
    setWantsKeyboardFocus(true);
    addAndMakeVisible(bands.area);

    bands.lane = bundle.lane;
    bands.clockMs = [this] { return clockMs(); };
    bands.hooks.afterEdit = [this] { postEditRefresh(); };
    bands.hooks.refresh = [this] { refreshView(); };
    bands.hooks.partnersOfSelection = [this] { return selectionPartners.of(view); };
    bands.hooks.columnExtras.onChipPreview = [this](std::uint64_t uid) { view.auditionSample(uid); };
    bands.hooks.columnExtras.onBandMenu = [this](std::int32_t band, juce::Point<int> screen) {
        showBandMenu(band, screen);
    };
    bands.hooks.columnExtras.onDeleteBand = [this](std::int32_t band) { confirmDeleteBand(band); };
    bands.hooks.columnExtras.onChipDoubleClick = [this](std::uint64_t uid) { openSampleEditor(uid); };
    bands.hooks.columnExtras.onChipMenu = [this](std::uint64_t uid, juce::Point<int> screen) {
        showChipMenu(uid, screen);
    };
    axis.lane = bundle.lane;
    // The axis gets a pointer to the view's own hits, so it needs no new copy when they change.
    axis.hits = &view.sessionHits;
    addAndMakeVisible(axis);

    detail.onAudition = [this](std::uint64_t uid) { view.auditionSample(uid); };
    detail.onReassign = [this](std::uint64_t uid, char field) { reassignSampleField(uid, field); };
    detail.onSetMute = [this](std::uint64_t uid, bool muted) {
        view.model.setSampleMuted(uid, muted);
        postEditRefresh();
    };
    detail.onSetSolo = [this](std::uint64_t uid, bool soloed) {
        view.model.setSampleSoloed(uid, soloed);
        postEditRefresh();
    };
    detail.onPairMenu = [this](std::uint64_t uid, juce::Point<int> screen) { reviewing->showPairMenu(uid, screen); };
    addAndMakeVisible(detail);
    syncZoomControls();
}

// Moves a sample on to the next layer or articulation, starting again at the first after the last.
// The field 'l' means the layer; any other character means the articulation.
void QubEditOverlay::reassignSampleField(std::uint64_t uid, char field)
{
    auto& model = view.model;
    const auto* sample = model.isLive(uid) ? model.findSample(uid) : nullptr;
    const auto count = static_cast<std::int32_t>(field == 'l' ? model.layers.size() : model.articulations.size());
    // Besides a sample that is gone, this catches an empty list, where the remainder below would
    // divide by zero.
    if (sample == nullptr || count == 0)
        return;
    auto command = std::make_unique<logic::AssignFieldCmd>();
    command->uid = uid;
    command->field = field;
    command->oldValue = field == 'l' ? sample->layer : sample->articulation;
    // With three layers, layer 1 becomes 2 and layer 2 becomes 0. An unassigned -1 becomes 0.
    command->newValue = (command->oldValue + 1) % count;
    command->oldOrderKey = sample->orderKey;
    // The sample takes a fresh order key with its new place. The command carries the old key as
    // well as the old value, so both are known when the step is undone.
    command->newOrderKey = model.nextOrderKey++;
    model.execute(std::move(command));
    postEditRefresh();
}

void QubEditOverlay::newPressed()
{
    // A handler in the bundle replaces the editor's own action; it does not run in addition to it.
    bundle.newHandler ? bundle.newHandler() : doNew();
}

void QubEditOverlay::resetPressed()
{
    bundle.resetHandler ? bundle.resetHandler() : doReset();
}

void QubEditOverlay::addFromAudioPressed(juce::Component& button)
{
    if (bundle.addFromAudioHandler)
        bundle.addFromAudioHandler();
    else
        adding->showMenu(button);
}

void QubEditOverlay::autoSortPressed()
{
    sorting->startHitAnalysis(true, juce::ModifierKeys::getCurrentModifiers().isAltDown());
}

void QubEditOverlay::addDynamicPressed()
{
    view.model.addBand();
    postEditRefresh();
}

void QubEditOverlay::renameRefused(const std::string& message)
{
    prompts->ask(OverlayPrompts::Look::Warning, "Rename articulation", message, {"OK"}, {});
}

void QubEditOverlay::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // Before a set is loaded there is nothing to lay out, but the unsaved state is still checked
    // below.
    if (view.openState == logic::OpenState::Loaded)
        postEditRefresh();
    notifyDirtyChanged();
}

void QubEditOverlay::notifyDirtyChanged()
{
    if (bundle.snapshots == nullptr)
        return;
    // Unsaved means that the edit counter differs from its value at the last save: 9 against 7 is
    // dirty, 9 against 9 is not. A set that is not loaded counts as having no edits.
    const bool dirty =
        view.openState == logic::OpenState::Loaded && view.model.editCounter != view.model.savedEditCounter;
    // Edits come far more often than this state changes, so only a change is passed on.
    if (dirtySent != dirty) {
        dirtySent = dirty;
        bundle.snapshots->setDirty(dirty);
    }
}

// The step after every edit. The index is brought up to date first, then the columns are refilled
// if they still fit the model, or built again if they do not.
void QubEditOverlay::postEditRefresh()
{
    view.model.refreshIndex();
    if (structureStillValid())
        refreshView();
    else
        rebuildStructure();
}

void QubEditOverlay::refreshView()
{
    if (view.openState != logic::OpenState::Loaded)
        return;
    // This method and rebuildStructure call each other: the rebuild ends with a refresh. The chain
    // stops because the structure is valid after bands.rebuildStructure, and any change there has
    // to keep that true.
    if (!structureStillValid())
        return rebuildStructure();
    bands.layoutColumns();
    bands.fillColumns();
    bands.layoutArea(bands.area.getBounds());
    setHeaderTexts();
    syncStrips();
    detail.syncFromModel(view.model);
}

void QubEditOverlay::rebuildStructure()
{
    bands.rebuildStructure();
    setHeaderTexts();
    if (view.openState == logic::OpenState::Loaded)
        syncStrips();
    else
        levelPanel->sync(false);
    resized();
    repaint();
    if (view.openState == logic::OpenState::Loaded)
        refreshView();
}

void QubEditOverlay::setHeaderTexts()
{
    header.showTexts(view.model);
    // New texts can need other widths, so the layout runs again. Without a size, as during
    // construction, there is nothing to lay out yet.
    if (!getLocalBounds().isEmpty())
        resized();
}

void QubEditOverlay::syncStrips()
{
    strips.sync();
    levelPanel->sync(true);
}

void QubEditOverlay::syncZoomControls()
{
    zoomLabel.setText(core::utf8(logic::formatFactor(bands.zoom())), juce::dontSendNotification);
    zoomLabel.setColour(juce::Label::textColourId, themeColour(ThemeColour::text));
    zoomLabel.setJustificationType(juce::Justification::centred);
    // At either limit the button that would go past it is disabled.
    zoomOut.setEnabled(bands.zoom() > minZoom);
    zoomIn.setEnabled(bands.zoom() < maxZoom);
}

void QubEditOverlay::setZoom(double factor, double anchorX)
{
    // A zoom that changes nothing returns false, which saves the refresh.
    if (!bands.setZoom(factor, anchorX))
        return;
    syncZoomControls();
    refreshView();
}

// Replaces the selection with those of the given samples that still exist and returns how many
// there were. Given 5 and 9 with 9 deleted, it selects 5 and returns 1; the anchor is the last
// sample selected.
int QubEditOverlay::selectSamples(const std::vector<std::uint64_t>& uids)
{
    auto& model = view.model;
    model.allSelected = false;
    model.selection.clear();
    model.selectionAnchor = 0;
    int found = 0;
    for (const auto uid : uids) {
        if (!model.isLive(uid))
            continue;
        model.selection.insert(uid);
        model.selectionAnchor = uid;
        model.touchedUids.push_back(uid);
        ++found;
    }
    refreshView();
    repaint();
    return found;
}

void QubEditOverlay::aimFiltersAtImport()
{
    // New samples land on the first room channel: a filter on another channel would hide them.
    logic::ViewFilter filter = view.model.viewFilter;
    // The value -1 lets every channel through. A filter on channel 0 can stay, because the new
    // samples are visible there.
    if (filter.layer != 0)
        filter.layer = -1;
    // The filter may point past the end of the list: with three articulations the last valid index
    // is 2, and 3 is reset to show all.
    if (filter.articulation >= static_cast<std::int32_t>(view.model.articulations.size()))
        filter.articulation = -1;
    view.model.setViewFilter(filter);
    postEditRefresh();
}

void QubEditOverlay::beginImportGroup(const juce::String& name)
{
    history.beginGroup(name);
}

void QubEditOverlay::endImportGroup()
{
    // The group is closed before the rebuild, so the import's edits are complete when the columns
    // are made. Each beginImportGroup needs this call to match it.
    history.endGroup();
    rebuildStructure();
    notifyDirtyChanged();
}

juce::String QubEditOverlay::failureText() const
{
    if (view.openState != logic::OpenState::Failed)
        return {};
    // The message that comes with code 1 is shown as it is. Other failures get the general
    // sentence with its number.
    if (static_cast<int>(view.openError.code) == 1)
        return core::utf8(view.openError.message);
    return core::utf8(withErrorNumber(
        "This qub could not be opened in the editor. It may be damaged, or it may not be a Brontal qub.", failureCode));
}

void QubEditOverlay::resized()
{
    if (sampleEditing)
        sampleEditing->placeEditor();
    if (adding)
        adding->placeBox();
    if (sorting)
        sorting->placeProgress();
    auto inner = getLocalBounds().reduced(marginPx);
    // Slices are cut from the top and the bottom, and what remains goes to the bands. The minimum
    // keeps a slice within the height that is left. At a height of 600, 580 remain inside the
    // margins; 106 go at the top and 102 at the bottom, which leaves 372 for the band frame.
    header.layOut(inner.removeFromTop(std::min(headerPx, inner.getHeight())));
    inner.removeFromTop(std::min(stripGapPx, inner.getHeight()));
    strips.layOut(inner.removeFromTop(std::min(stripRowPx, inner.getHeight())), levelPanel->button());
    inner.removeFromTop(std::min(rowGapPx, inner.getHeight()));
    detail.setBounds(inner.removeFromBottom(std::min(detailPx, inner.getHeight())));
    inner.removeFromBottom(std::min(rowGapPx, inner.getHeight()));
    auto zoomRow = inner.removeFromBottom(std::min(zoomRowPx, inner.getHeight()));
    // Measured on a fixed text and not on the current factor, so the buttons stay where they are
    // while the user zooms.
    const int zoomTextWidth = textWidthCeil(core::utf8("4\xC3\x97"), zoomLabel.getFont());
    // The 84 are the two buttons of 34 and the label's 16 of padding, the same numbers that are
    // cut off below.
    zoomRow = zoomRow.removeFromRight(std::min(zoomRow.getWidth(), zoomTextWidth + 84));
    zoomIn.setBounds(zoomRow.removeFromRight(std::min(buttonPx, zoomRow.getWidth())));
    zoomLabel.setBounds(zoomRow.removeFromRight(std::min(zoomTextWidth + 16, zoomRow.getWidth())));
    zoomOut.setBounds(zoomRow.removeFromRight(std::min(buttonPx, zoomRow.getWidth())));
    inner.removeFromBottom(std::min(rowGapPx, inner.getHeight()));

    // Kept for paint, which draws the outline around it.
    bandFrame = inner;
    auto frame = inner.reduced(frameInsetPx);
    axis.setBounds(frame.removeFromBottom(std::min(axisPx, frame.getHeight())));
    bands.horizontal.setBounds(frame.removeFromBottom(std::min(scrollBarPx, frame.getHeight())));
    const auto margin = frame.removeFromRight(std::min(rightMarginPx, frame.getWidth()));
    // The 42 are the axis and the horizontal scroll bar, 32 + 10, so the vertical bar ends level
    // with the bands.
    bands.vertical.setBounds(margin.getRight() - scrollBarPx, inner.reduced(frameInsetPx).getY(), scrollBarPx,
                             std::max(0, inner.reduced(frameInsetPx).getHeight() - 42));
    bands.layoutArea(frame);
    levelPanel->place();
    reviewing->place();
    // A resize can arrive while the columns no longer match the model. They are filled only when
    // they do; a rebuild takes care of the rest.
    if (view.openState == logic::OpenState::Loaded && structureStillValid()) {
        bands.fillColumns();
        detail.syncFromModel(view.model);
    }
}

void QubEditOverlay::paint(juce::Graphics& g)
{
    g.fillAll(themeColour(ThemeColour::background));
    g.setColour(themeColour(ThemeColour::outline));
    g.drawRoundedRectangle(bandFrame.expanded(6).toFloat(), Theme::cornerRadius, 1.0f);
    if (detail.isVisible())
        g.drawRoundedRectangle(detail.getBounds().expanded(6).toFloat(), Theme::cornerRadius, 1.0f);
    if (const auto text = failureText(); text.isNotEmpty()) {
        g.setColour(themeColour(ThemeColour::warning));
        g.setFont(makeFont(type::body));
        g.drawFittedText(text, getLocalBounds().reduced(40), juce::Justification::centred, 4);
    }
}

// Clicks that no child takes land here, so pressing on the empty background clears the selection.
void QubEditOverlay::mouseDown(const juce::MouseEvent&)
{
    auto& model = view.model;
    if (model.selection.empty())
        return;
    model.allSelected = false;
    model.selection.clear();
    model.selectionAnchor = 0;
    refreshView();
}

void QubEditOverlay::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The event may carry the coordinates of another component, so it is converted before it is
    // compared with the bands' bounds.
    const auto at = event.getEventRelativeTo(this).getPosition();
    if (!bands.area.getBounds().contains(at))
        return;
    // The wheel's direction counts, not its distance: one event turns a factor of 1 into 1.25. The
    // pointer's offset within the bands is the anchor.
    setZoom(bands.zoom() + (wheel.deltaY > 0.0f ? wheelZoomStep : -wheelZoomStep), at.x - bands.area.getX());
}

bool QubEditOverlay::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Escape is used up only while the level panel is open. Otherwise it goes unhandled, and a
    // parent can act on it.
    if (key == juce::KeyPress(juce::KeyPress::escapeKey) && levelPanel->panel() != nullptr) {
        levelPanel->hide(true);
        return true;
    }
    if (mods.isCommandDown() && (key.getKeyCode() == 'Z' || key.getKeyCode() == 'z')) {
        if (mods.isShiftDown())
            history.undoManager().redo();
        else
            history.undoManager().undo();
        // The undo manager's change message arrives later, so the view is brought up to date here
        // at once.
        postEditRefresh();
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::deleteKey) || key.isKeyCode(juce::KeyPress::backspaceKey)) {
        if (view.model.selectedCount() > 0)
            confirmDelete(selectedUids());
        // The key counts as handled even when nothing is selected, so it is not passed on to a
        // parent.
        return true;
    }
    return false;
}

std::vector<std::uint64_t> QubEditOverlay::selectedUids() const
{
    const auto& model = view.model;
    // With everything selected, the selection set is not consulted. The samples are gathered
    // through the filter instead, so those it hides are left out.
    if (!model.allSelected)
        return {model.selection.begin(), model.selection.end()};
    std::vector<std::uint64_t> uids;
    for (const auto& [uid, slot] : model.uidIndex) {
        const auto& sample = model.samples[static_cast<std::size_t>(slot)];
        // A filter of -1 matches everything. Layer 1 with articulation -1 yields all samples on
        // layer 1, whatever their articulation.
        if ((model.viewFilter.layer == -1 || model.viewFilter.layer == sample.layer) &&
            (model.viewFilter.articulation == -1 || model.viewFilter.articulation == sample.articulation))
            uids.push_back(uid);
    }
    return uids;
}

bool QubEditOverlay::vizActive() const
{
    return isShowing();
}

void QubEditOverlay::vizTick(double)
{
    auto& model = view.model;
    // Read once, so that all flashes started or drawn in this tick share one time.
    const std::uint32_t now = clockMs();
    // A new layout can change the number of samples, so the flash storage is resized before a
    // played number is entered in it.
    if (model.layoutGeneration != flashGeneration) {
        flashGeneration = model.layoutGeneration;
        bands.sampleFlash().resize(model.samples.size());
        strips.resizeFlashes();
    }
    if (bundle.playedSamples != nullptr) {
        std::array<int, playedCapacity> played{};
        // The count comes from outside and is limited to the array's size, so the loop cannot read
        // past its end.
        const int count = std::clamp(bundle.playedSamples->take(played.data(), playedCapacity), 0, playedCapacity);
        for (int i = 0; i < count; ++i) {
            const int number = played[static_cast<std::size_t>(i)];
            if (number <= 0)
                continue;
            bands.sampleFlash().trigger(number, now);
            // Played numbers count from 1 and can be higher than the model's samples. With eight
            // samples, 8 reads slot 7 and 9 is skipped.
            if (static_cast<std::size_t>(number) > model.samples.size())
                continue;
            const auto& sample = model.samples[static_cast<std::size_t>(number - 1)];
            // A deleted sample still has its slot in the list, so being within the range does not
            // prove that it is live.
            if (model.isLive(sample.uid))
                strips.flashHidden(sample, now);
        }
    }
    // Runs on every tick, also when nothing was played, so flashes from earlier ticks are drawn on
    // with the new time.
    bands.flashChips(now, chipsFlashing);
    strips.flashTabs(now);
}

} // namespace bt6::ui::qubedit
