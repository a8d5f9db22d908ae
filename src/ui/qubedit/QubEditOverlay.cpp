#include "ui/qubedit/QubEditOverlay.h"

#include "core/Utf8.h"
#include "core/text/MessageText.h"
#include "format/signature/Provenance.h"
#include "platform/PathText.h"
#include "sources/preview/PreviewService.h"
#include "ui/qubedit/logic/MatcherRoomMatching.h"
#include "ui/qubedit/logic/NameRules.h"
#include "ui/qubedit/logic/QubCommands.h"
#include "ui/qubedit/logic/SaveLocations.h"
#include "ui/widgets/services/EditorRoot.h"
#include "ui/widgets/theme/B6LookAndFeel.h"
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
constexpr int headerGapPx = 10;
constexpr int buttonGapPx = 6;
constexpr int autoSortGapPx = 16;
constexpr int levelsButtonPx = 28;
constexpr int levelsGapPx = 6;
constexpr int articulationGapPx = 44;
constexpr int stripGapPx = 16;
constexpr int stripRowPx = 48;
constexpr int stripLabelPx = 16;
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
constexpr float drumTypeFontPx = 16.058825f;
constexpr std::array<const char*, 6> drumTypeNames{"KICK", "SNARE", "HI-HAT", "TOM", "CYMBAL", "UNKNOWN"};
// The full-width plus of the strips is not in the editor's typeface, so its tabs show the plain one.
const char* const plusSign = "+";

int labelWidth(const juce::Label& label)
{
    return textWidthCeil(label.getText(), label.getFont());
}

} // namespace

class QubEditOverlay::DrumTypeLookAndFeel : public widgets::B6LookAndFeel {
public:
    juce::Font getComboBoxFont(juce::ComboBox&) override { return makeFont({drumTypeFontPx, 400, 0.0f}); }
};

QubEditOverlay::QubEditOverlay(QubEditDeps deps, std::unique_ptr<OverlayPrompts> asker)
    : bundle(std::move(deps)), prompts(asker != nullptr ? std::move(asker) : std::make_unique<AlertPrompts>(*this)),
      drumTypeLook(std::make_unique<DrumTypeLookAndFeel>())
{
    saving = std::make_unique<SaveFlow>(bundle, view, *prompts,
                                        SaveFlow::Hooks{.refreshAfterEdit = [this] { postEditRefresh(); },
                                                        .reportDirty = [this] { notifyDirtyChanged(); }});
    menus = std::make_unique<SetMenus>(view, history, *prompts, *this, roomOrder, articulationOrder,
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
    levelPanel = std::make_unique<LevelPanelToggle>(
        view.model, *this, bundle,
        LevelPanelToggle::Hooks{.stripOrder = [this] { return std::span<const std::int32_t>(roomOrder); },
                                .afterEdit = [this] { postEditRefresh(); }});
    reviewing = std::make_unique<RoomReviewFlow>(view, history, *this,
                                                 RoomReviewFlow::Hooks{.afterEdit = [this] { postEditRefresh(); }});
    clockMs = [] { return juce::Time::getMillisecondCounter(); };
    setNameAndTitle(*this, "Qub editor");
    view.model.historySink = &history;
    static const logic::MatcherRoomMatching roomMatcher;
    view.roomMatching = &roomMatcher;
    view.setSaveFolders(bundle.cachedQubPath, bundle.suggestedFolder, bundle.suggestedName);
    openFromBundle();
    sorting->startPolling();
    view.auditionPcm = [this](std::span<const float> samples, std::int32_t channels, std::int32_t rate) {
        if (bundle.preview != nullptr)
            bundle.preview->playBuffer(samples, channels, rate);
    };
    view.auditionFile = [this](const std::string& path, std::uint64_t uid) {
        if (bundle.preview == nullptr)
            return;
        const auto* sample = view.model.isLive(uid) ? view.model.findSample(uid) : nullptr;
        if (bundle.previewSample && sample != nullptr) {
            bundle.previewSample(path, sample->sourceIndex + 1);
            return;
        }
        const auto& articulations = view.model.articulations;
        const bool known = sample != nullptr && sample->articulation >= 0 &&
                           static_cast<std::size_t>(sample->articulation) < articulations.size();
        bundle.preview->previewQub(
            path, known ? static_cast<int>(articulations[static_cast<std::size_t>(sample->articulation)].id) : -1);
    };
    buildChrome();
    rebuildStructure();
    notifyDirtyChanged();
    if (bundle.writeSnapshot || bundle.setDirty) {
        snapshots = std::make_unique<SnapshotScheduler>(
            bundle, view, [this] { notifyDirtyChanged(); }, [this] { return clockMs(); });
        snapshotTimer.onTick = [this] { snapshots->tick(); };
        snapshotTimer.startTimer(bundle.liveLane ? SnapshotScheduler::liveTickMs : SnapshotScheduler::restingTickMs);
    }
    if (bundle.setEditorActive)
        bundle.setEditorActive(true);
    if (bundle.vizService != nullptr)
        bundle.vizService->addClient(this);
}

QubEditOverlay::~QubEditOverlay()
{
    snapshotTimer.stopTimer();
    if (snapshots != nullptr)
        snapshots->handOverLastJob();
    drumType.setLookAndFeel(nullptr);
    if (bundle.vizService != nullptr)
        bundle.vizService->removeClient(this);
    if (bundle.setEditorActive)
        bundle.setEditorActive(false);
    if (dirtySent == true && bundle.setDirty)
        bundle.setDirty(false);
    history.undoManager().removeChangeListener(this);
}

void QubEditOverlay::openFromBundle()
{
    if (bundle.qubPath.empty())
        view.startNew();
    else if (bundle.legacyModel != nullptr && !bundle.isUnsavedSet)
        view.openLegacy(bundle.legacyModel, bundle.qubPath);
    else
        view.openFile(bundle.qubPath, logic::standardReadLimits());
    if (bundle.isUnsavedSet && view.openState == logic::OpenState::Loaded)
        resumeUnsavedWork();
    view.setSessionHits(bundle.sessionVelocities);
}

void QubEditOverlay::resumeUnsavedWork()
{
    constexpr auto userKind = static_cast<std::int32_t>(fmt::PublisherKind::User);
    // A save goes where the work began, or for a new set into the library under its name.
    if (!bundle.unsavedSourcePath.empty())
        view.setSaveTarget(bundle.unsavedSourcePath, static_cast<std::int32_t>(bundle.provenance));
    else
        view.setSaveTarget(fs::joinPath(bundle.userQubsFolder, logic::fileNameFor(view.model.name)), userKind);
    auto& model = view.model;
    if (model.editCounter == model.savedEditCounter)
        ++model.editCounter;
}

void QubEditOverlay::startNewSet()
{
    history.undoManager().clearUndoHistory();
    view.startNew();
    bundle.liveLane = false;
    bundle.qubPath.clear();
    bundle.legacyModel.reset();
    bundle.isUnsavedSet = false;
    bundle.unsavedSourcePath.clear();
    rebuildStructure();
    notifyDirtyChanged();
}

void QubEditOverlay::reopenFromBundle()
{
    history.undoManager().clearUndoHistory();
    view.clearDerived();
    if (bundle.isUnsavedSet) {
        bundle.isUnsavedSet = false;
        bundle.qubPath = bundle.unsavedSourcePath;
        view.setSaveTarget({}, 0);
    }
    openFromBundle();
    rebuildStructure();
    notifyDirtyChanged();
}

bool QubEditOverlay::hasUnsavedEdits() const
{
    return view.model.editCounter != view.model.savedEditCounter;
}

void QubEditOverlay::dropUnsavedWork()
{
    if (bundle.dropSnapshot)
        bundle.dropSnapshot(saving->snapshotKey());
    if (snapshots != nullptr)
        snapshots->forgetEdits();
}

void QubEditOverlay::resetToOpened()
{
    dropUnsavedWork();
    reopenFromBundle();
}

void QubEditOverlay::doSave(std::function<void()> done)
{
    reviewing->reviewBeforeSave([this, done = std::move(done)] { saving->doSave(done); });
}

bool QubEditOverlay::needsSaveBeforeShare() const
{
    const auto path = view.currentPath();
    return hasUnsavedEdits() || path.empty() || (bundle.isUnsavedSet && bundle.unsavedSourcePath.empty()) ||
           logic::isInsideFolder(path, bundle.unsavedFolder);
}

void QubEditOverlay::startShare()
{
    if (const auto path = view.currentPath(); !path.empty() && bundle.shareHook)
        bundle.shareHook(path);
}

void QubEditOverlay::doShare()
{
    if (!bundle.shareHook || view.openState != logic::OpenState::Loaded)
        return;
    if (!needsSaveBeforeShare())
        return startShare();
    prompts->ask(OverlayPrompts::Look::Plain, "Share to Community", "The QUB is shared as it is saved. Save it first?",
                 {"Save and share", "Cancel"},
                 [alive = std::weak_ptr<QubEditOverlay*>(self), this](OverlayPrompts::Answer answer) {
                     if (alive.lock() == nullptr || answer != OverlayPrompts::Answer::First)
                         return;
                     doSave([alive, this] {
                         if (alive.lock() != nullptr)
                             startShare();
                     });
                 });
}

void QubEditOverlay::doNew()
{
    if (!hasUnsavedEdits())
        return startNewSet();
    prompts->ask(OverlayPrompts::Look::Question, "Unsaved changes",
                 "The loaded qub has unsaved changes. Save them before starting a new qub?",
                 {"Save", "Discard", "Cancel"},
                 [alive = std::weak_ptr<QubEditOverlay*>(self), this](OverlayPrompts::Answer answer) {
                     if (alive.lock() == nullptr)
                         return;
                     if (answer == OverlayPrompts::Answer::First)
                         doSave([alive, this] {
                             if (alive.lock() != nullptr)
                                 startNewSet();
                         });
                     if (answer == OverlayPrompts::Answer::Second) {
                         dropUnsavedWork();
                         startNewSet();
                     }
                 });
}

void QubEditOverlay::doReset()
{
    if (!hasUnsavedEdits())
        return resetToOpened();
    prompts->ask(OverlayPrompts::Look::Question, "Reset the qub",
                 "Discard every edit and reload the qub as it was opened? This cannot be undone.", {"Reset", "Cancel"},
                 [alive = std::weak_ptr<QubEditOverlay*>(self), this](OverlayPrompts::Answer answer) {
                     if (alive.lock() != nullptr && answer == OverlayPrompts::Answer::First)
                         resetToOpened();
                 });
}

bool QubEditOverlay::acceptsDrops() const
{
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

void QubEditOverlay::beginRenameArticulation(int tab)
{
    if (tab < 1 || tab > static_cast<int>(articulationOrder.size()))
        return;
    const auto& articulation =
        view.model.articulations[static_cast<std::size_t>(articulationOrder[static_cast<std::size_t>(tab - 1)])];
    renamedArticulation = articulation.id;
    const auto segment = articulationStrip.segmentBounds(tab) + articulationStrip.getPosition();
    const int width = std::max(segment.getWidth(), 140);
    articulationName.setBounds(juce::Rectangle<int>(segment.getX() + (segment.getWidth() - width) / 2, segment.getY(),
                                                    width, segment.getHeight())
                                   .constrainedWithin(getLocalBounds()));
    articulationName.setText(core::utf8(articulation.name), false);
    articulationName.selectAll();
    articulationName.setVisible(true);
    articulationName.toFront(false);
    articulationName.grabKeyboardFocus();
}

void QubEditOverlay::endRenameArticulation(bool commit)
{
    if (!articulationName.isVisible())
        return;
    articulationName.setVisible(false);
    const auto id = std::exchange(renamedArticulation, std::nullopt);
    if (!commit || !id)
        return;
    auto& list = view.model.articulations;
    const auto index = logic::QubEditModel::definitionIndexOf(list, *id);
    if (index >= list.size())
        return;
    std::vector<std::string> names;
    for (const auto& articulation : list)
        names.push_back(articulation.name);
    const auto check = logic::validateArticulationName(names, index, articulationName.getText().toStdString());
    if (!check.code.empty()) {
        if (bundle.showMessage)
            bundle.showMessage("Rename articulation", check.message);
        else
            prompts->ask(OverlayPrompts::Look::Warning, "Rename articulation", check.message, {"OK"}, {});
        return;
    }
    if (check.name == list[index].name)
        return;
    view.model.renameArticulation(static_cast<std::uint32_t>(index), check.name);
    postEditRefresh();
}

void QubEditOverlay::doClose()
{
    const auto closeEditor = [alive = std::weak_ptr<QubEditOverlay*>(self), this] {
        if (alive.lock() != nullptr && bundle.closeHook)
            bundle.closeHook();
    };
    if (!hasUnsavedEdits())
        return closeEditor();
    prompts->ask(OverlayPrompts::Look::Question, "Unsaved changes",
                 "The loaded qub has unsaved changes. Save them before closing the editor?",
                 {"Save", "Discard", "Cancel"},
                 [alive = std::weak_ptr<QubEditOverlay*>(self), this, closeEditor](OverlayPrompts::Answer answer) {
                     if (alive.lock() == nullptr)
                         return;
                     if (answer == OverlayPrompts::Answer::First)
                         doSave(closeEditor);
                     if (answer == OverlayPrompts::Answer::Second) {
                         dropUnsavedWork();
                         closeEditor();
                     }
                 });
}

void QubEditOverlay::buildChrome()
{
    for (auto* label : {&title, &summary}) {
        label->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*label);
    }
    summary.setFont(makeFont({13.5f, 400, 0.0f}));
    title.setFont(makeFont(type::title));

    addDynamic.setTitle("Add a dynamic");
    addDynamic.setTooltip(core::utf8("Add a dynamic — splits the widest band"));
    addDynamic.onClick = [this] {
        view.model.addBand();
        postEditRefresh();
    };
    addAndMakeVisible(addDynamic);
    close.setTitle("Close");
    close.onClick = [this] { doClose(); };
    addAndMakeVisible(close);
    newButton.setTooltip("Start an empty qub");
    newButton.onClick = [this] { bundle.newHandler ? bundle.newHandler() : doNew(); };
    resetButton.setTooltip("Discard every edit and reload the qub as it was opened");
    resetButton.onClick = [this] { bundle.resetHandler ? bundle.resetHandler() : doReset(); };
    saveButton.setTooltip("Write this qub - Qub 6, FLAC inside");
    saveButton.onClick = [this] { doSave({}); };
    shareButton.onClick = [this] { doShare(); };
    addChildComponent(shareButton);
    shareButton.setVisible(bundle.shareHook != nullptr);
    addAudioButton.setTooltip("Extract hits live from the track, or from an audio file");
    addAudioButton.onClick = [this] {
        if (bundle.addFromAudioHandler)
            bundle.addFromAudioHandler();
        else
            adding->showMenu(addAudioButton);
    };
    addAndMakeVisible(addAudioButton);
    autoSortButton.setTooltip("Sort by recorded attack strength within each articulation; preserve manual placements");
    autoSortButton.onClick = [this] {
        sorting->startHitAnalysis(true, juce::ModifierKeys::getCurrentModifiers().isAltDown());
    };
    addAndMakeVisible(autoSortButton);
    for (auto* button : {&newButton, &resetButton, &saveButton})
        addAndMakeVisible(*button);

    for (auto [label, text] : {std::pair{&roomLabel, "ROOM CHANNELS"}, std::pair{&articulationLabel, "ARTICULATION"},
                               std::pair{&drumTypeLabel, "DRUM TYPE"}}) {
        label->setText(text, juce::dontSendNotification);
        label->setInterceptsMouseClicks(false, false);
        label->setBorderSize({});
        label->setJustificationType(juce::Justification::bottomLeft);
        label->setFont(makeFont(type::caps));
        addAndMakeVisible(*label);
    }
    for (std::size_t i = 0; i < drumTypeNames.size(); ++i)
        drumType.addItem(drumTypeNames[i], static_cast<int>(i) + 1);
    drumType.setTooltip("The kind of drum this qub is");
    drumType.setLookAndFeel(drumTypeLook.get());
    drumType.onChange = [this] {
        const int chosen = drumType.getSelectedId() - 1;
        if (chosen >= 0 && chosen != view.model.drumType) {
            auto command = std::make_unique<logic::SetDrumTypeCmd>();
            command->oldType = view.model.drumType;
            command->newType = static_cast<std::uint8_t>(chosen);
            view.model.execute(std::move(command));
        }
        postEditRefresh();
    };
    addAndMakeVisible(drumType);
    addAndMakeVisible(levelPanel->button());
    wireStrips();

    zoomOut.setTitle("Zoom out");
    zoomOut.setTooltip("Zoom out");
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

void QubEditOverlay::wireStrips()
{
    const auto wire = [this](ReorderStrip& strip, bool ofLayers, const char* name, const char* tip) {
        setNameAndTitle(strip, name);
        strip.setTooltip(tip);
        strip.setFitToText(true);
        strip.onSelect = [this, ofLayers](int segment) { selectStripSegment(ofLayers, segment); };
        strip.onReorder = [this, ofLayers](int from, int to) { reorderDefinitions(ofLayers, from, to); };
        strip.onMenu = [this, ofLayers](int segment, juce::Point<int> screen) {
            showDefMenu(ofLayers, segment, screen);
        };
        strip.onPress = [this] { endRenameArticulation(true); };
        addAndMakeVisible(strip);
    };
    wire(roomStrip, true, "Room channel filters",
         "Click to filter; drag to reorder; right-click to delete a room channel");
    wire(articulationStrip, false, "Articulation filters",
         "Click to filter; drag to reorder; right-click to delete an articulation");
    articulationStrip.onDoubleClick = [this](int segment) { beginRenameArticulation(segment); };
    setNameAndTitle(articulationName, "Articulation name");
    articulationName.setJustification(juce::Justification::centredLeft);
    articulationName.onReturnKey = [this] { endRenameArticulation(true); };
    articulationName.onFocusLost = [this] { endRenameArticulation(true); };
    articulationName.onEscapeKey = [this] { endRenameArticulation(false); };
    addChildComponent(articulationName);
}

void QubEditOverlay::selectStripSegment(bool ofLayers, int segment)
{
    auto& model = view.model;
    const auto& order = ofLayers ? roomOrder : articulationOrder;
    if (segment == static_cast<int>(order.size()) + 1) {
        if (ofLayers)
            model.addRoomChannel();
        else
            model.addArticulation({});
        postEditRefresh();
        return;
    }
    const std::int32_t chosen = segment <= 0 ? -1 : order.at(static_cast<std::size_t>(segment - 1));
    auto filter = model.viewFilter;
    (ofLayers ? filter.layer : filter.articulation) = chosen;
    model.setViewFilter(filter);
    refreshView();
}

void QubEditOverlay::reorderDefinitions(bool ofLayers, int from, int to)
{
    const auto& order = ofLayers ? roomOrder : articulationOrder;
    const int size = static_cast<int>(order.size());
    if (from < 0 || to < 0 || from == to || from >= size || to >= size)
        return;
    view.model.moveDefinition(ofLayers, static_cast<std::uint32_t>(order[static_cast<std::size_t>(from)]),
                              static_cast<std::uint32_t>(order[static_cast<std::size_t>(to)]), from < to);
    postEditRefresh();
}

void QubEditOverlay::reassignSampleField(std::uint64_t uid, char field)
{
    auto& model = view.model;
    const auto* sample = model.isLive(uid) ? model.findSample(uid) : nullptr;
    const auto count = static_cast<std::int32_t>(field == 'l' ? model.layers.size() : model.articulations.size());
    if (sample == nullptr || count == 0)
        return;
    auto command = std::make_unique<logic::AssignFieldCmd>();
    command->uid = uid;
    command->field = field;
    command->oldValue = field == 'l' ? sample->layer : sample->articulation;
    command->newValue = (command->oldValue + 1) % count;
    command->oldOrderKey = sample->orderKey;
    command->newOrderKey = model.nextOrderKey++;
    model.execute(std::move(command));
    postEditRefresh();
}

void QubEditOverlay::changeListenerCallback(juce::ChangeBroadcaster*)
{
    if (view.openState == logic::OpenState::Loaded)
        postEditRefresh();
    notifyDirtyChanged();
}

void QubEditOverlay::notifyDirtyChanged()
{
    if (!bundle.setDirty)
        return;
    const bool dirty =
        view.openState == logic::OpenState::Loaded && view.model.editCounter != view.model.savedEditCounter;
    if (dirtySent != dirty) {
        dirtySent = dirty;
        bundle.setDirty(dirty);
    }
}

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
    const auto& model = view.model;
    title.setColour(juce::Label::textColourId, themeColour(ThemeColour::textStrong));
    title.setText(model.name.empty() ? juce::String("No qub loaded") : core::utf8(model.name),
                  juce::dontSendNotification);
    summary.setColour(juce::Label::textColourId, themeColour(ThemeColour::textMuted));
    summary.setText(core::utf8(logic::setSummaryText(model.liveSampleCount, model.bands.size())),
                    juce::dontSendNotification);
    if (!getLocalBounds().isEmpty())
        resized();
}

void QubEditOverlay::syncStrips()
{
    auto& model = view.model;
    for (auto* label : {&roomLabel, &articulationLabel, &drumTypeLabel})
        label->setColour(juce::Label::textColourId, themeColour(ThemeColour::textMuted));
    drumType.setSelectedId(model.drumType + 1, juce::dontSendNotification);

    const auto fill = [](ReorderStrip& strip, const std::vector<std::int32_t>& order, std::int32_t filtered,
                         const std::function<juce::String(std::int32_t)>& labelOf) {
        juce::StringArray labels{"ALL"};
        int selected = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            labels.add(labelOf(order[i]));
            if (order[i] == filtered)
                selected = static_cast<int>(i) + 1;
        }
        labels.add(core::utf8(plusSign));
        strip.setSegments(labels, selected);
        strip.resetDragState();
    };
    roomOrder = model.visibleDefinitions(true, false);
    fill(roomStrip, roomOrder, model.viewFilter.layer,
         [&](std::int32_t i) { return core::utf8(roomTabLabel(model.layers[static_cast<std::size_t>(i)].name)); });
    articulationOrder = model.definitionOrder(false);
    fill(articulationStrip, articulationOrder, model.viewFilter.articulation,
         [&](std::int32_t i) { return core::utf8(model.articulations[static_cast<std::size_t>(i)].name); });
    if (articulationName.isVisible() && renamedArticulation &&
        std::none_of(articulationOrder.begin(), articulationOrder.end(), [&](std::int32_t i) {
            return model.articulations[static_cast<std::size_t>(i)].id == *renamedArticulation;
        })) {
        articulationName.setVisible(false);
        renamedArticulation.reset();
    }
    roomStrip.setSegmentEnabled(roomStrip.segmentCount() - 1, model.nextRoomChannel().has_value());
    articulationStrip.setSegmentEnabled(articulationStrip.segmentCount() - 1, true);
    levelPanel->sync(true);
}

void QubEditOverlay::syncZoomControls()
{
    zoomLabel.setText(core::utf8(logic::formatFactor(bands.zoom())), juce::dontSendNotification);
    zoomLabel.setColour(juce::Label::textColourId, themeColour(ThemeColour::text));
    zoomLabel.setJustificationType(juce::Justification::centred);
    zoomOut.setEnabled(bands.zoom() > minZoom);
    zoomIn.setEnabled(bands.zoom() < maxZoom);
}

void QubEditOverlay::setZoom(double factor, double anchorX)
{
    if (!bands.setZoom(factor, anchorX))
        return;
    syncZoomControls();
    refreshView();
}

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
    if (filter.layer != 0)
        filter.layer = -1;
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
    history.endGroup();
    rebuildStructure();
    notifyDirtyChanged();
}

juce::String QubEditOverlay::failureText() const
{
    if (view.openState != logic::OpenState::Failed)
        return {};
    if (static_cast<int>(view.openError.code) == 1)
        return core::utf8(view.openError.message);
    return core::utf8(withErrorNumber(
        "This qub could not be opened in the editor. It may be damaged, or it may not be a Brontal qub.", failureCode));
}

void QubEditOverlay::layoutHeader(juce::Rectangle<int> header)
{
    auto row = header;
    close.setBounds(row.removeFromRight(std::min(buttonPx, row.getWidth())).withSizeKeepingCentre(buttonPx, buttonPx));
    row.removeFromRight(std::min(headerGapPx, row.getWidth()));
    for (auto* button : {&saveButton, &shareButton, &addAudioButton, &resetButton, &newButton}) {
        if (!button->isVisible())
            continue;
        const auto slot = row.removeFromRight(std::min(button->bestWidth(), row.getWidth()));
        button->setBounds(slot.withTrimmedTop(3).withHeight(std::max(0, header.getHeight() - 6)));
        row.removeFromRight(std::min(buttonGapPx, row.getWidth()));
    }
    title.setBounds(row.removeFromLeft(std::min(row.getWidth(), std::clamp(labelWidth(title) + 12, 120, 360))));
    summary.setBounds(row.removeFromLeft(std::min(row.getWidth(), labelWidth(summary) + 12)));
    addDynamic.setBounds(
        row.removeFromLeft(std::min(row.getWidth(), buttonPx)).withSizeKeepingCentre(buttonPx, buttonPx));
    row.removeFromLeft(std::min(autoSortGapPx, row.getWidth()));
    const auto sortSlot = row.removeFromLeft(std::min(autoSortButton.bestWidth(), row.getWidth()));
    autoSortButton.setBounds(sortSlot.withTrimmedTop(3).withHeight(std::max(0, header.getHeight() - 6)));
}

void QubEditOverlay::layoutStripRow(juce::Rectangle<int> row)
{
    const auto labels = row.removeFromTop(stripLabelPx);
    int widestName = 0;
    for (const char* name : drumTypeNames)
        widestName = std::max(widestName, textWidthCeil(name, drumTypeLook->getComboBoxFont(drumType)));
    const int drumWidth = std::max({labelWidth(drumTypeLabel) + 4, widestName + 30, std::min(row.getWidth() / 3, 104)});
    auto drumColumn = row.removeFromRight(std::min(drumWidth, row.getWidth()));
    drumTypeLabel.setBounds(labels.withLeft(drumColumn.getX()).withWidth(drumColumn.getWidth()));
    drumType.setBounds(drumColumn.withSizeKeepingCentre(drumColumn.getWidth(), 28));

    const auto stripArea = [](juce::Rectangle<int> lane) {
        return lane.withTrimmedTop(2).withHeight(lane.getHeight() - 4);
    };
    // An empty strip still leaves its label room, so that the two section labels never overlap.
    const int roomWidth = std::min(std::max(roomStrip.contentWidth(), labelWidth(roomLabel) + 4),
                                   std::max(0, row.getWidth() - (levelsGapPx + levelsButtonPx)));
    auto roomSpan = row.removeFromLeft(roomWidth);
    roomStrip.setBounds(stripArea(roomSpan));
    roomLabel.setBounds(labels.withLeft(roomSpan.getX()).withWidth(roomSpan.getWidth()));
    row.removeFromLeft(std::min(levelsGapPx, row.getWidth()));
    auto levelsSpan = row.removeFromLeft(std::min(levelsButtonPx, row.getWidth()));
    levelPanel->button().setBounds(levelsSpan.withSizeKeepingCentre(levelsButtonPx, levelsButtonPx));
    row.removeFromLeft(std::min(articulationGapPx, row.getWidth()));
    auto articulationSpan = row.removeFromLeft(std::min(articulationStrip.contentWidth(), row.getWidth()));
    articulationStrip.setBounds(stripArea(articulationSpan));
    articulationLabel.setBounds(labels.withLeft(articulationSpan.getX())
                                    .withWidth(std::max(articulationSpan.getWidth(), labelWidth(articulationLabel))));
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
    layoutHeader(inner.removeFromTop(std::min(headerPx, inner.getHeight())));
    inner.removeFromTop(std::min(stripGapPx, inner.getHeight()));
    layoutStripRow(inner.removeFromTop(std::min(stripRowPx, inner.getHeight())));
    inner.removeFromTop(std::min(rowGapPx, inner.getHeight()));
    detail.setBounds(inner.removeFromBottom(std::min(detailPx, inner.getHeight())));
    inner.removeFromBottom(std::min(rowGapPx, inner.getHeight()));
    auto zoomRow = inner.removeFromBottom(std::min(zoomRowPx, inner.getHeight()));
    const int zoomTextWidth = textWidthCeil(core::utf8("4\xC3\x97"), zoomLabel.getFont());
    zoomRow = zoomRow.removeFromRight(std::min(zoomRow.getWidth(), zoomTextWidth + 84));
    zoomIn.setBounds(zoomRow.removeFromRight(std::min(buttonPx, zoomRow.getWidth())));
    zoomLabel.setBounds(zoomRow.removeFromRight(std::min(zoomTextWidth + 16, zoomRow.getWidth())));
    zoomOut.setBounds(zoomRow.removeFromRight(std::min(buttonPx, zoomRow.getWidth())));
    inner.removeFromBottom(std::min(rowGapPx, inner.getHeight()));

    bandFrame = inner;
    auto frame = inner.reduced(frameInsetPx);
    axis.setBounds(frame.removeFromBottom(std::min(axisPx, frame.getHeight())));
    bands.horizontal.setBounds(frame.removeFromBottom(std::min(scrollBarPx, frame.getHeight())));
    const auto margin = frame.removeFromRight(std::min(rightMarginPx, frame.getWidth()));
    bands.vertical.setBounds(margin.getRight() - scrollBarPx, inner.reduced(frameInsetPx).getY(), scrollBarPx,
                             std::max(0, inner.reduced(frameInsetPx).getHeight() - 42));
    bands.layoutArea(frame);
    levelPanel->place();
    reviewing->place();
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
    const auto at = event.getEventRelativeTo(this).getPosition();
    if (!bands.area.getBounds().contains(at))
        return;
    setZoom(bands.zoom() + (wheel.deltaY > 0.0f ? wheelZoomStep : -wheelZoomStep), at.x - bands.area.getX());
}

bool QubEditOverlay::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key == juce::KeyPress(juce::KeyPress::escapeKey) && levelPanel->panel() != nullptr) {
        levelPanel->hide(true);
        return true;
    }
    if (mods.isCommandDown() && (key.getKeyCode() == 'Z' || key.getKeyCode() == 'z')) {
        if (mods.isShiftDown())
            history.undoManager().redo();
        else
            history.undoManager().undo();
        postEditRefresh();
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::deleteKey) || key.isKeyCode(juce::KeyPress::backspaceKey)) {
        if (view.model.selectedCount() > 0)
            confirmDelete(selectedUids());
        return true;
    }
    return false;
}

std::vector<std::uint64_t> QubEditOverlay::selectedUids() const
{
    const auto& model = view.model;
    if (!model.allSelected)
        return {model.selection.begin(), model.selection.end()};
    std::vector<std::uint64_t> uids;
    for (const auto& [uid, slot] : model.uidIndex) {
        const auto& sample = model.samples[static_cast<std::size_t>(slot)];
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
    const std::uint32_t now = clockMs();
    if (model.layoutGeneration != flashGeneration) {
        flashGeneration = model.layoutGeneration;
        bands.sampleFlash().resize(model.samples.size());
        roomFlash.resize(model.layers.size());
        articulationFlash.resize(model.articulations.size());
    }
    if (bundle.takePlayedSamples) {
        std::array<int, playedCapacity> played{};
        const int count = std::clamp(bundle.takePlayedSamples(played.data(), playedCapacity), 0, playedCapacity);
        for (int i = 0; i < count; ++i) {
            const int number = played[static_cast<std::size_t>(i)];
            if (number <= 0)
                continue;
            bands.sampleFlash().trigger(number, now);
            if (static_cast<std::size_t>(number) > model.samples.size())
                continue;
            const auto& sample = model.samples[static_cast<std::size_t>(number - 1)];
            if (!model.isLive(sample.uid))
                continue;
            if (model.viewFilter.layer != -1 && model.viewFilter.layer != sample.layer)
                roomFlash.trigger(sample.layer + 1, now);
            if (model.viewFilter.articulation != -1 && model.viewFilter.articulation != sample.articulation)
                articulationFlash.trigger(sample.articulation + 1, now);
        }
    }
    bands.flashChips(now, chipsFlashing);
    flashTabs(now);
}

void QubEditOverlay::flashTabs(std::uint32_t now)
{
    if (!roomFlash.hasActive() && !articulationFlash.hasActive() && !tabsFlashing)
        return;
    bool anyLit = false;
    for (auto [strip, order, tracker] : {std::tuple{&roomStrip, &roomOrder, &roomFlash},
                                         std::tuple{&articulationStrip, &articulationOrder, &articulationFlash}}) {
        std::vector<float> levels(static_cast<std::size_t>(std::max(strip->segmentCount(), 0)), 0.0f);
        for (std::size_t i = 0; i < order->size() && i + 1 < levels.size(); ++i)
            levels[i + 1] = std::clamp(tracker->level((*order)[i], now), 0.0f, 1.0f);
        anyLit = anyLit || std::ranges::any_of(levels, [](float level) { return level > 0.0f; });
        strip->setFlashLevels(std::move(levels));
    }
    tabsFlashing = anyLit;
    roomFlash.expire(now);
    articulationFlash.expire(now);
}

} // namespace bt6::ui::qubedit
