#include "ui/editor/midi/MidiPageWiring.h"

#include "core/bytes/Fnv1a.h"
#include "dsp/resample/Decimator.h"
#include "midi/time/Tempo.h"
#include "processor/block/BlockRenderer.h"
#include "processor/midi/LaneClips.h"
#include "processor/settings/StartupSettings.h"
#include "processor/toms/TomSplitFitter.h"
#include "processor/transport/HostTimeline.h"
#include "processor/transport/HostTransport.h"
#include "ui/edit/EditView.h"
#include "ui/editor/edit/HitEditorWiring.h"
#include "ui/editor/edit/undo/NoteMapUndo.h"
#include "ui/shell/pages/MidiPage.h"

namespace bt6::ui::editor {
namespace {

constexpr auto tomsFitId = "toms.art.fit";

midiview::MidiView& installMidiPage(shell::ShellEditor& shell, edit::EditViewModel& hits)
{
    auto page = std::make_unique<shell::MidiPage>(shell, hits);
    auto& view = page->view();
    shell.installPage(shell::ViewId::Midi, std::move(page));
    return view;
}

/// Changes whenever the hits or the note map do.
unsigned revisionOf(const midi::NoteMapState& state, std::uint64_t hitGeneration)
{
    const auto& map = state.map;
    core::Fnv1a32 hash;
    hash.add(hitGeneration);
    for (const auto& lane : map.lanes)
        hash.add(lane.note).add(lane.channel);
    for (const auto note : map.tomNotes)
        hash.add(note);
    for (const auto note : map.hatNotes)
        hash.add(note);
    for (const auto split : map.tomSplits)
        hash.add(split);
    for (const auto split : map.hatSplits)
        hash.add(split);
    hash.add(static_cast<std::uint8_t>(map.preset))
        .add(static_cast<std::uint8_t>(map.hatCcOn))
        .add(map.hatCc)
        .add(static_cast<std::uint8_t>(map.hatCcInverted))
        .add(static_cast<std::uint8_t>(map.tomAuto))
        .add(static_cast<std::uint8_t>(map.hatAuto))
        .add(static_cast<std::uint8_t>(state.clipOneTrack));
    return hash.value();
}

midiview::tomranges::Song songOf(const TomSong& song)
{
    std::vector<midiview::tomranges::TomHit> hits;
    hits.reserve(song.hits.size());
    for (const auto& point : song.hits)
        hits.push_back({point.position, point.pitchHz});
    std::optional<midiview::tomranges::Toms> fit;
    if (song.fit.valid)
        fit = midiview::tomranges::Toms{song.fit.clusterCount, song.fit.splitsHz};
    return midiview::tomranges::makeSong(hits, fit, song.mapActive, song.liveMode);
}

} // namespace

MidiPageWiring::MidiPageWiring(EditorContext& context, HitEditorWiring& hitEditor)
    : editor(context), hits(hitEditor), noteMaps(hitEditor.noteMaps()),
      view(installMidiPage(context.shell, hitEditor.editView().model))
{
    Hooks hooks;
    wireNoteMap(hooks);
    wireClips(hooks);
    wireTime(hooks);
    wireTriggerRanges(hooks);
    wirePort(hooks);
    view.setHooks(std::move(hooks));
    view.playheadJumped = [this] { return takeJump(); };

    auto& hitView = hits.editView();
    hitView.openTriggerRanges = [this](int lane) { view.openTriggerRanges(lane); };
    hitView.noteMapChanged = [this] { view.refreshFromModel(); };
    // An undone or redone change of the map shows on the page at once, not at the next poll.
    noteMaps.afterApply = [hitEditorRefresh = std::move(noteMaps.afterApply), this] {
        juce::NullCheckedInvocation::invoke(hitEditorRefresh);
        view.refreshFromModel();
    };
}

void MidiPageWiring::wireNoteMap(Hooks& hooks)
{
    hooks.getNoteMapState = [this] { return noteMaps.read(); };
    hooks.setNoteMapState = [this](const midi::NoteMapState& state) {
        noteMaps.set(state);
        const auto lock = editor.lockState();
        editor.processor.clips().forget();
    };
    hooks.beginNoteMapEdit = [this] { noteMaps.begin(); };
    hooks.endNoteMapEdit = [this] { noteMaps.commit(); };
    hooks.undoHost = &editor.shell.undoHost;
}

void MidiPageWiring::wireClips(Hooks& hooks)
{
    auto& processor = editor.processor;
    auto& model = hits.editView().model;
    hooks.clipFileForLane = [this, &processor](int lane) {
        const auto lock = editor.lockState();
        return processor.clips().exportLaneMidiClip(lane);
    };
    hooks.currentLane = [&processor, &model] {
        return processor.context().rawValue("input.mode").load() >= 1.5f ? -1 : model.currentLane();
    };
    hooks.clipFileCurrent = [this, &processor] {
        const auto lock = editor.lockState();
        return processor.clips().isLaneMidiClipCurrent();
    };
    hooks.notesRevision = [this, &model] { return revisionOf(noteMaps.read(), model.changeGeneration()); };
    hooks.clipRevision = hooks.notesRevision;
    hooks.hasHits = [this, &processor] {
        const auto lock = editor.lockState();
        return processor.clips().hasHits();
    };
    hooks.auditionNote = [&processor](int lane, float velocity, int articulation) {
        processor.renderer().midiOutput.postTestNote(lane, velocity, articulation);
    };
    hooks.lastArticulation = hits.editView().lastArticulation;
}

void MidiPageWiring::wireTime(Hooks& hooks)
{
    auto& processor = editor.processor;
    hooks.tempo = [&processor] { return processor.transport().currentTempoBpm(); };
    if (processor.context().host.isStandalone())
        hooks.setTempo = [this](double bpm) {
            midiview::changeTempo(editor.shell.undoHost, editor.processor.transport().currentTempoBpm(), bpm,
                                  [this](double wanted) { setStandaloneTempo(wanted); });
        };
    hooks.meter = [&processor] {
        const auto meter = processor.transport().meter();
        return std::pair{meter.numerator, meter.denominator};
    };
    hooks.hostTimeMap = [this, &processor] {
        const auto lock = editor.lockState();
        return processor.timeline().timeMap();
    };
}

bool MidiPageWiring::takeJump()
{
    const auto playhead = editor.processor.transport().playhead();
    const std::pair jump{playhead.jumpFrom, playhead.jumpTo};
    return std::exchange(seenJump, jump) != jump && jump.second >= 0;
}

void MidiPageWiring::setStandaloneTempo(double bpm)
{
    auto& context = editor.processor.context();
    if (!context.host.isStandalone() || !std::isfinite(bpm))
        return;
    if (context.standaloneBpm.exchange(midi::sanitizeTempo(bpm)) == midi::sanitizeTempo(bpm))
        return;
    // The next drag writes a clip at the new tempo.
    const auto lock = editor.lockState();
    editor.processor.clips().forget();
}

void MidiPageWiring::wirePort(Hooks& hooks)
{
    auto& context = editor.processor.context();
    const auto& port = context.extensions.midiPort;
    if (!port)
        return; // Without a port the toggle stays hidden.
    hooks.getFeedEnabled = [&port] { return port->isEnabled(); };
    hooks.setFeedEnabled = [&context](bool on) { settings::writeVirtualMidiOutputSetting(context, on); };
    hooks.feedAvailable = [&port] { return port->presence() == midi::FeedPresence::Usable; };
}

void MidiPageWiring::wireTriggerRanges(Hooks& hooks)
{
    auto& processor = editor.processor;
    auto& shell = editor.shell;
    hooks.tapForLane = [&processor](int lane) -> ClassVizTap* {
        if (lane != core::Lane::Hat && lane != core::Lane::Toms)
            return nullptr;
        return processor.context().engine.laneBank().reporter.tapOf(lane);
    };
    hooks.tapRate = [&processor] {
        // The taps carry the lanes' analysis signal, which runs at a fraction of a high session rate.
        const double rate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;
        return rate / dsp::analysisDecimation(static_cast<float>(rate));
    };
    hooks.showOverlay = [&shell](std::unique_ptr<juce::Component> overlay) {
        shell.overlayHost.showPanel(std::move(overlay), nullptr, shell::OverlayKind::Panel);
    };
    hooks.closeOverlay = shell.deferredOverlayClose();
    hooks.getFollowSong = [&processor] { return processor.context().rawValue(tomsFitId).load() >= 0.5f; };
    hooks.setFollowSong = [this, &shell](bool on) {
        // Its own step unless a change of the map is being made, which then takes it in.
        const bool opened = !noteMaps.isEditing();
        if (opened)
            noteMaps.begin();
        if (auto* parameter = shell.apvts.getParameter(tomsFitId))
            parameter->setValueNotifyingHost(on ? 1.0f : 0.0f);
        if (opened)
            noteMaps.commit();
    };
    hooks.getSong = [this, &processor] {
        const auto lock = editor.lockState();
        return songOf(processor.tomSplits().tomRangesForEditor());
    };
}

void MidiPageWiring::tick(bool sessionRestored)
{
    if (sessionRestored)
        view.refreshFromModel();
}

bool MidiPageWiring::midiPageShown() const
{
    return editor.shell.workspace.currentView() == shell::ViewId::Midi;
}

void MidiPageWiring::returnToStart()
{
    // The page in front leads: only it tells the hit editor where it now looks.
    view.rewindRoll(midiPageShown());
}

} // namespace bt6::ui::editor
