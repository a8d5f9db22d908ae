/*
 * Connects the hit editor's view and model to the processor. Construction installs the page,
 * attaches a session backend, then puts this object and a set of callbacks into the view's hooks,
 * and the view's questions and edits arrive through those. In the other direction tick polls
 * generations, panel state and analysis status and pushes differences into the view, while the
 * lane callbacks refresh it when a set has loaded. Tom routes and the hi-hat ladder are filled
 * through fill requests that name their trigger. While access.parkedTarget is set, edits of
 * mode-bound settings go to that mode's parked values rather than the live ones.
 */
#include "ui/editor/edit/HitEditorWiring.h"

#include "ara/instance/InstanceBinding.h"
#include "core/Utf8.h"
#include "core/log/Log.h"
#include "platform/PathText.h"
#include "processor/ara/BoundInstance.h"
#include "processor/block/BlockRenderer.h"
#include "processor/host/LatencyReport.h"
#include "processor/kit/KitSupervisor.h"
#include "processor/standalone/StandaloneWorkflow.h"
#include "processor/transport/HostTransport.h"
#include "ui/editor/edit/ZoneSetChooser.h"
#include "ui/editor/edit/backend/LanePanels.h"
#include "ui/editor/loading/ZoneSets.h"
#include "ui/shell/pages/EditPage.h"

namespace bt6::ui::editor {
namespace {

using Place = edit::DropTarget::Kind;

// Written by reapplyLaneEditPanel only; the fills that follow a load, a restored session or a
// switched option leave no trace.
enum TraceCode : std::uint16_t {
    TomRoutesFilled = 2082,
    HatLadderFilled = 2083,
};

// Handed to the notifier when the lock mask is written, so that listeners learn which state moved.
constexpr std::uint32_t thresholdLockChanged = 2;

/// The request, how the sounds were put in order, and the first four of them (0 beyond the last).
diag::TraceArgs tomRoutesTrace(const edit::FillRequest& request, const edit::tomqub::SoundOrder& order)
{
    diag::TraceArgs args{request.trigger, request.enabled, order.method, order.slots.size()};
    // Pads to a fixed length: slots {3, 1} give the count 2 and then 3, 1, 0, 0. The count before
    // them is what tells padding from a real 0.
    for (std::size_t slot = 0; slot < 4; ++slot)
        args.add(slot < order.slots.size() ? order.slots[slot] : 0);
    return args;
}

/// The request, how the rungs were put in order, how many, and then each of them.
diag::TraceArgs hatLadderTrace(const edit::FillRequest& request, const edit::tomqub::SoundOrder& order)
{
    diag::TraceArgs args{request.trigger, request.enabled, order.method, order.slots.size()};
    // No padding and no limit here, so the trace is as long as the ladder.
    for (const int rung : order.slots)
        args.add(rung);
    return args;
}

/// A set dragged onto a lane, as the library's lists hand their rows over.
library::QubEntry droppedEntry(const library::logic::QubDrag& drag)
{
    library::QubEntry entry;
    entry.path = drag.path;
    entry.name = drag.name.empty() ? fs::fileStem(drag.path) : drag.name;
    // Zero or a negative number leaves the entry's articulation at its default.
    if (drag.art > 0)
        entry.articulation = drag.art;
    return entry;
}

// The reference is taken before the page is moved into the shell. Moving the unique_ptr leaves the
// page where it is in memory, so the reference holds for as long as the shell keeps the page.
edit::EditView& installPage(shell::ShellEditor& shell)
{
    auto page = std::make_unique<shell::EditPage>(shell);
    auto& view = page->editView;
    shell.installPage(shell::ViewId::Edit, std::move(page));
    return view;
}

// The first match wins, so the order is a ranking: with both workerFailed and workerStarting set
// the answer is Failed. NeedsPlayback is what remains in a host once the worker is neither failed,
// idle nor starting; standalone has nothing to report there.
edit::AnalysisStatus analysisStatusOf(const engine::KitMapStatus& kit, bool isStandalone)
{
    using enum edit::AnalysisStatus;
    if (!kit.kitMode)
        return None;
    if (kit.workerFailed)
        return Failed;
    if (kit.standaloneIdle)
        return NeedsFile;
    if (kit.workerStarting)
        return Starting;
    return isStandalone ? None : NeedsPlayback;
}

midiview::LastArticulationInfo lastArticulationOf(const BlockRenderer& renderer, const midi::NoteMap& notes, int lane)
{
    // Only these two lanes have zones to report; the others get a default result.
    if (lane != core::Lane::Hat && lane != core::Lane::Toms)
        return {};
    const auto hit = renderer.midiOutput.lastHit(lane);
    const auto zone = notes.zoneFor(lane, hit.articulationValue, hit.articulation);
    // A hat hit without a zone reports hatClass 0, the same as one in zone 0, so classified has to
    // be checked first. Toms use -1 for no zone: a tom hit in zone 2 gives tomClass 2 and hatClass
    // 0.
    return {.serial = static_cast<int>(hit.serial),
            .hatClass = lane == core::Lane::Hat ? zone.value_or(0) : 0,
            .classified = zone.has_value(),
            .value = hit.articulationValue,
            .tomClass = lane == core::Lane::Toms ? zone.value_or(-1) : -1};
}

/// The kit's threshold and detail belong to no input mode.
bool isParkedWithItsMode(edit::EngineField field)
{
    // Relies on the order of the enumerators: a field declared between these two is parked as
    // well, and one moved outside them goes to the live parameters.
    return field >= edit::EngineField::HandSwitching && field <= edit::EngineField::AlignMode;
}

} // namespace

// The members are initialised in the order the header declares them, and that order matters:
// attachBackend needs access and view, and audition takes the backend it returns.
HitEditorWiring::HitEditorWiring(EditorContext& shared)
    : editor(shared), view(installPage(shared.shell)), audition(shared.processor.previewPlayer(), backend)
{
    view.hooks.noteMap = this;
    view.hooks.audition = this;
    view.hooks.capture = this;
    view.hooks.transport = this;
    view.hooks.diagnostics = this;
    view.hooks.drops = this;
    view.hooks.samples = this;
    wirePanels();
    // Wraps the engine hooks that the model holds at this moment, so it has to come after the live
    // ones are in place.
    wireEngineFields();
    view.setSeekHandler(editor.seek);
    view.model.traceHook = [](const std::string& line) { log::write(line); };
    editor.dropSurface = this;
    access.context.engine.setHitHistoryEnabled(true, access.context.clock.nowMillis());
    // Comes last so that whatever the model reads in this flush goes through the hooks set above.
    view.model.flushChanges();
}

// Takes back what the constructor handed to longer-lived objects: without the reset the context
// would keep a pointer to a destroyed drop surface.
HitEditorWiring::~HitEditorWiring()
{
    editor.dropSurface = nullptr;
    access.context.engine.setHitHistoryEnabled(false, access.context.clock.nowMillis());
}

// Runs as the initialiser of the backend member, before the constructor's body. The callbacks may
// therefore be stored here but not called yet: chooseQub uses the backend reference, which is
// bound only when this returns.
edit::SessionBackend& HitEditorWiring::attachBackend()
{
    editor::SessionStacks::Hooks hooks{
        .refused = [this](const juce::String& title,
                          const juce::String& reason) { editor.notices.showEditorNotice(title, reason); },
        .slotsChanged =
            [this] {
                view.model.flushChanges();
                view.refreshLaneWidgets();
            },
        .chooseQub = [this](int lane, int zone) { openZoneSetChooser(editor, backend, lane, zone); }};
    auto made = std::make_unique<edit::SessionBackend>(access, editor.shell.undoHost, std::move(hooks));
    // Taken before the move, as the view owns the backend from then on and this class only refers
    // to it.
    auto& attached = *made;
    view.attachBackend(std::move(made));
    return attached;
}

void HitEditorWiring::wirePanels()
{
    auto& model = view.model;
    model.panelSource = [this] { return edit::readPanelState(access.loadout, access.parkedTarget); };
    model.panelStateHook = [this](const state::EditPanelState& before, const state::EditPanelState& after) {
        edit::applyPanelStateChange(access.loadout, access.parkedTarget, before, after);
    };
    model.lockMaskHook = [this] {
        // The local lock is the guard; lock.lock in the retained state is the mask. The lambda
        // returns by value, so the mask is copied before the guard is released.
        const auto lock = access.lock();
        return access.context.retainedState.lock.lock;
    };
    model.lockMaskChangedHook = [this](std::uint8_t mask) {
        const auto lock = access.lock();
        access.context.retainedState.lock.lock = mask;
        access.context.notifier.noteStateChanged(thresholdLockChanged);
    };
    // Called with the map before and after an edit. Switching tomAuto on gives wasEnabled false
    // and enabled true, while an edit that leaves an option alone gives two equal values. The
    // request asks for no new undo step, since the map edit is already one.
    noteMapUndo.onMapEdited = [this, &model](const midi::NoteMapState& before, const midi::NoteMapState& after) {
        const auto switchOf = [&](bool midi::NoteMap::*option) {
            return edit::FillRequest{.trigger = edit::FillTrigger::OptionChanged,
                                     .wasEnabled = before.map.*option,
                                     .enabled = after.map.*option,
                                     .newStep = false};
        };
        fillTomRoutes(switchOf(&midi::NoteMap::tomAuto), after.map.tomSplits);
        model.editHatLadder(switchOf(&midi::NoteMap::hatAuto));
    };
    noteMapUndo.afterApply = [this] { view.model.flushChanges(); };
}

// An undo step that was made in the other input mode must reach that mode's parked values, not the live parameters.
void HitEditorWiring::wireEngineFields()
{
    auto& model = view.model;
    auto& parked = access.loadout.parkedSettings;
    const auto idOf = [](edit::EngineField field, int lane) {
        return shell::EngineMirror::parameterId(field, lane).toStdString();
    };

    // The capture copies the present hook before the assignment replaces it. Reading
    // model.engineWriteHook inside the lambda instead would make it call itself without end.
    model.engineWriteHook = [=, this, &parked, live = model.engineWriteHook](edit::EngineField field, int lane,
                                                                             float value) {
        if (!access.parkedTarget || !isParkedWithItsMode(field))
            return live(field, lane, value);
        const auto lock = access.lock();
        // Parked values are stored as switches: 0 stays 0, and anything else, such as 0.5, becomes
        // 1. The live parameter is not touched.
        parked.setParkedParam(*access.parkedTarget, idOf(field, lane), value != 0.0f ? 1.0f : 0.0f);
        return true;
    };
    model.engineReadHook = [=, this, &parked, live = model.engineReadHook](edit::EngineField field, int lane) {
        // The guard spans the parked lookup and the live read alike.
        const auto lock = access.lock();
        const auto stored = access.parkedTarget && isParkedWithItsMode(field)
                                ? parked.getParkedParam(*access.parkedTarget, idOf(field, lane))
                                : std::nullopt;
        // A parked mode that holds no value for this field falls back to the live one.
        return stored ? stored : live(field, lane);
    };
}

midi::NoteMapState HitEditorWiring::noteMapState() const
{
    return noteMapUndo.read();
}

void HitEditorWiring::setNoteMapState(const midi::NoteMapState& state)
{
    noteMapUndo.set(state);
}

bool HitEditorWiring::previewHitsEnabled()
{
    return access.context.userSettings.previewHits();
}

void HitEditorWiring::auditionHit(const edit::HitAuditionFacts& facts)
{
    audition.auditionHit(facts);
}

midiview::LastArticulationInfo HitEditorWiring::lastArticulation(int lane)
{
    // Zones come from the note map as it is now, so a hit played before an edit is classified by
    // the edited map.
    return lastArticulationOf(editor.processor.renderer(), noteMapUndo.read().map, lane);
}

edit::AnalysisStatus HitEditorWiring::analysisStatus()
{
    const auto lock = access.lock();
    return analysisStatusOf(editor.processor.kit().kitMapStatus(), access.context.host.isStandalone());
}

// A host's document hands over whole tracks, which are analysed without being played.
bool HitEditorWiring::hasCapturedAudio()
{
    return access.context.isAraBound();
}

// Empty in a host, which has no file of its own to analyse. The last value needs a file at a
// matching rate: a present file with the wrong rate gives true, busy, false.
std::optional<edit::StandaloneCaptureState> HitEditorWiring::standaloneCaptureState()
{
    if (!access.context.host.isStandalone())
        return std::nullopt;
    const auto lock = access.lock();
    const auto file = editor.processor.standalone().standaloneFileStatus();
    return edit::StandaloneCaptureState{file.filePresent, file.busy, file.filePresent && !file.rateMismatch};
}

bool HitEditorWiring::captureStartPending()
{
    return editor.processor.transport().playhead().startWindowOpen;
}

// The time since the given position was heard, in microseconds. It is 0 when the transport stands
// still, or when the position is negative or no longer the one last heard, so a stale position is
// never extrapolated.
std::int64_t HitEditorWiring::playheadAgeMicros(std::int64_t position)
{
    auto& processor = editor.processor;
    auto& transport = processor.transport();
    const auto heard = transport.heard(processor.latency().captureLatencySamples());
    if (!transport.playhead().playing || position < 0 || position != heard.position)
        return 0;
    // A stamp of 1,000,000 read at 1,000,500 gives 500; a stamp ahead of the clock gives 0 rather
    // than a negative age.
    return std::max<std::int64_t>(0, processor.context().clock.nowMicros() - heard.stampMicros);
}

std::int64_t HitEditorWiring::transportStamp()
{
    return editor.processor.transport().playhead().stampMicros;
}

void HitEditorWiring::log(const juce::String& line)
{
    log::write(line);
}

edit::logic::MessageLoad HitEditorWiring::takeMessages()
{
    // The context's callback is optional; without it the load is empty.
    return editor.takeMessageLoad ? editor.takeMessageLoad() : edit::logic::MessageLoad();
}

void HitEditorWiring::pickRowQub(int lane, int row, const std::string& path, int articulation)
{
    // Qualified because the member of the same name hides the free function that does the work.
    ui::editor::pickRowQub(editor, backend, lane, row, path, articulation);
}

void HitEditorWiring::loadDragOnLane(int lane, const library::logic::QubDrag& drag)
{
    editor.laneLoading.loadListRow(lane, droppedEntry(drag));
}

juce::String HitEditorWiring::sampleLabel(int lane, int sampleNumber)
{
    return sampleChoice.labelOf(lane, sampleNumber);
}

void HitEditorWiring::openSampleChooser()
{
    sampleChoice.openChooser();
}

void HitEditorWiring::tick(bool sessionRestored)
{
    // Both lanes are filled before the one flush, and before followPanelState takes its snapshot,
    // which so includes the filled zones.
    if (sessionRestored) {
        fillZones(core::Lane::Toms, edit::FillTrigger::SessionRestored);
        fillZones(core::Lane::Hat, edit::FillTrigger::SessionRestored);
        view.model.flushChanges();
    }
    followBackendRevisions();
    followPanelState(sessionRestored);
    // Set on each tick, so an empty text also clears a message whose reason has passed.
    view.setStatusText(analysisStatusText());
}

/// While the analysis reads the host's track its waveform is not to be had, and while the host plays a track whose
/// lane is not analysed yet the hits come as the analysis gets there.
juce::String HitEditorWiring::analysisStatusText() const
{
    auto& context = editor.processor.context();
    if (!context.isAraBound())
        return {};
    if (context.extensions.ara->readsHostAudio())
        return core::utf8("Reading audio from the DAW…");

    const auto* binding = documentBinding(context.extensions);
    auto* document = binding ? binding->document() : nullptr;
    // A negative position means the host has not given one. This also covers a missing binding or
    // document, which is why the next line may dereference the document once positionKnown holds.
    const bool positionKnown = document && document->transport().hostPosition.load() >= 0;
    // The host's own word: an instance that renders the track leaves its engine alone while the host stands still.
    const bool playing = positionKnown && document->transport().hostPlaying.load();
    const bool trackMode = !view.model.captureView() && view.model.mode() != edit::ViewMode::Live;
    bool anyInstrument = false;
    // One lane with an instrument is enough here, whereas the coverage below is asked of the
    // current lane alone.
    for (int lane = 0; lane < core::laneCount; ++lane)
        anyInstrument = anyInstrument || context.engine.lane(lane).hasInstrument();
    const bool covered = context.map.store.trackCoverage.isLaneComplete(context.currentLane.load());
    if (playing && trackMode && anyInstrument && !covered)
        return core::utf8("Analyzing…");
    return {};
}

/// The model hears of what changed behind its back; during playback only the hits and the peaks are read again.
void HitEditorWiring::followBackendRevisions()
{
    // The stored values start empty and so differ from any number: the first call flushes the
    // hits.
    const std::array revisions{backend.mapGeneration(), backend.peakGeneration()};
    const auto laneSum = backend.laneRevisionSum();
    // Exchanged outside the condition below so that the sum is remembered even when the map has
    // changed too or the replacements are hidden. A sum going from 5 to 6 counts as moved once,
    // and the next call with 6 does not.
    const bool lanesMoved = std::exchange(laneRevisions, laneSum) != laneSum;
    // The replacements drawn over the hits are what the lanes' sets play.
    if (std::exchange(sessionRevisions, revisions) != revisions || (lanesMoved && view.model.showReplacements()))
        view.flushHitChanges();
}

/// The panels change with the host's automation and the other pages, too.
void HitEditorWiring::followPanelState(bool sessionRestored)
{
    auto panels = view.model.panelSnapshot();
    // A restored session refreshes even with equal panels. Before the first call shownPanels is
    // empty, which equals no snapshot, so that call refreshes as well.
    if (!sessionRestored && shownPanels == panels)
        return;
    shownPanels = std::move(panels);
    view.model.flushChanges();
    view.refreshLaneWidgets();
}

// The cached sample names belong to the set that was there before, so they go first.
void HitEditorWiring::laneLoaded(int lane)
{
    sampleChoice.forgetNames(lane);
    fillZones(lane, edit::FillTrigger::SetLoaded);
    view.model.flushChanges();
}

// Unlike a first load, this refills the zones as a command of the user's, with an undo step of its
// own and a trace.
void HitEditorWiring::laneReloaded(int lane)
{
    sampleChoice.forgetNames(lane);
    view.model.flushChanges();
    reapplyLaneEditPanel(lane);
}

// The names are dropped even so, but the zones are not refilled, as there is no newly loaded set
// to fill them from.
void HitEditorWiring::laneReloadFailed(int lane)
{
    sampleChoice.forgetNames(lane);
    view.model.flushChanges();
}

void HitEditorWiring::reapplyLaneEditPanel(int lane)
{
    // A copy, so the options and splits used below stay as they were even if the fill changes the
    // map.
    const auto notes = noteMapUndo.read().map;
    const auto asked = [](bool automatic) {
        // With wasEnabled false, an automatic option that is already on looks as if it had just
        // been switched on.
        return edit::FillRequest{.trigger = edit::FillTrigger::UserRequest,
                                 .wasEnabled = false,
                                 .enabled = automatic,
                                 .newStep = true,
                                 .asCommand = true};
    };
    if (lane == core::Lane::Toms) {
        const auto request = asked(notes.tomAuto);
        // Empty when the model chose no order; then there is nothing to trace.
        if (const auto order = fillTomRoutes(request, notes.tomSplits))
            log::trace(TomRoutesFilled, tomRoutesTrace(request, *order));
    } else if (lane == core::Lane::Hat) {
        const auto request = asked(notes.hatAuto);
        if (const auto order = view.model.editHatLadder(request))
            log::trace(HatLadderFilled, hatLadderTrace(request, *order));
    }
}

void HitEditorWiring::fillZones(int lane, edit::FillTrigger trigger)
{
    // The requests below leave wasEnabled and newStep at their defaults and are not commands, as
    // these fills follow an event and not a click. Lanes other than toms and hi-hat are left
    // alone.
    const auto notes = noteMapUndo.read().map;
    if (lane == core::Lane::Toms)
        fillTomRoutes({.trigger = trigger, .enabled = notes.tomAuto, .asCommand = false}, notes.tomSplits);
    else if (lane == core::Lane::Hat)
        view.model.editHatLadder({.trigger = trigger, .enabled = notes.hatAuto, .asCommand = false});
}

std::optional<edit::tomqub::SoundOrder> HitEditorWiring::fillTomRoutes(const edit::FillRequest& request,
                                                                       const std::array<float, 3>& splitsHz)
{
    auto order = view.model.setTomRoutes(request, splitsHz);
    // The live program takes over the chosen order only when the edit was meant for it. With a
    // parked target the routes belong to the other mode, and adopting them would change what is
    // playing now.
    if (order && !access.parkedTarget) {
        const auto lock = access.lock();
        access.loadout.sync.adoptTomRoutes(order->slots);
    }
    return order;
}

void HitEditorWiring::returnToStart()
{
    // Behind the MIDI page the hit editor follows the roll's window rather than publishing its own.
    view.resetToStart(editor.shell.workspace.currentView() != shell::ViewId::Midi);
}

bool HitEditorWiring::isEditGestureInProgress() const
{
    // The argument includes child components, so a drag that began in one of the view's widgets
    // counts too.
    return view.isMouseButtonDown(true);
}

// The point comes in the shell's coordinates and is converted to the view's. A card row is a
// different kind of target, so over one this returns nowhere and rowAt answers instead; a hidden
// view gives nowhere for both.
int HitEditorWiring::laneAt(juce::Point<int> point) const
{
    const auto target = view.dropTargetAt(view.getLocalPoint(&editor.shell, point));
    return view.isVisible() && target.kind == Place::LaneRow ? target.lane : nowhere;
}

int HitEditorWiring::rowAt(juce::Point<int> point) const
{
    const auto target = view.dropTargetAt(view.getLocalPoint(&editor.shell, point));
    return view.isVisible() && target.kind == Place::CardRow ? target.row : nowhere;
}

void HitEditorWiring::highlightLane(int lane)
{
    view.showDropHighlight({Place::LaneRow, lane});
}

void HitEditorWiring::highlightRow(int lane, int row)
{
    view.showDropHighlight({Place::CardRow, lane, row});
}

void HitEditorWiring::clearDropHighlight()
{
    view.clearDropHighlight();
}

void HitEditorWiring::dropOnRow(int lane, int row, const std::string& setPath)
{
    // A dropped set names no articulation, so -1 is passed in its place.
    ui::editor::pickRowQub(editor, backend, lane, row, setPath, -1);
}

} // namespace bt6::ui::editor
