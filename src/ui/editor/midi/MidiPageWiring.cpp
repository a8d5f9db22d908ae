/*
 * Connects the MIDI page to the processor, the transport and the hit editor's note-map history by
 * serving as the host of each of the page's interfaces. Edits of the map go through the shared
 * history, whose callback refreshes the page, while a restored session reaches it through `tick`.
 * Changes of the map or the standalone tempo also make the processor forget its exported clips.
 * Calls that touch clips, the time map or the toms' song take the state lock for their duration.
 */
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
    // Taken before the page is moved into the shell. The move passes on only the pointer, so the
    // reference stays good for as long as the shell keeps the page.
    auto& view = page->view();
    shell.installPage(shell::ViewId::Midi, std::move(page));
    return view;
}

/// Changes whenever the hits or the note map do.
unsigned revisionOf(const midi::NoteMapState& state, std::uint64_t hitGeneration)
{
    // Fields are hashed in a fixed order, and flags and the preset as single bytes. A field of the
    // map that is missing here could change without `notesRevision` showing it, so a new one must
    // be added.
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
    // Stays empty unless the fit is valid, so that cluster counts and splits of a failed fit never
    // reach the page.
    std::optional<midiview::tomranges::Toms> fit;
    if (song.fit.valid)
        fit = midiview::tomranges::Toms{song.fit.clusterCount, song.fit.splitsHz};
    return midiview::tomranges::makeSong(hits, fit, song.mapActive, song.liveMode);
}

} // namespace

// The page, the hit editor and the note-map history all receive `this` or callbacks that hold it,
// so this object must outlive their use of it. It keeps references to the hit editor's wiring and
// history, which must exist first.
MidiPageWiring::MidiPageWiring(EditorContext& context, HitEditorWiring& hitEditor)
    : editor(context), hits(hitEditor), noteMaps(hitEditor.noteMaps()),
      view(installMidiPage(context.shell, hitEditor.editView().model)), closeLater(context.shell.deferredOverlayClose())
{
    // Without a port the toggle stays hidden.
    const bool hasPort = static_cast<bool>(context.processor.context().extensions.midiPort);
    view.setHooks({.noteMap = this,
                   .undoHost = &editor.shell.undoHost,
                   .clips = this,
                   .time = this,
                   .port = hasPort ? this : nullptr,
                   .lanes = this,
                   .triggerRanges = this});
    view.playheadJumped = [this] { return takeJump(); };

    hits.editView().hooks.midiPage = this;
    // An undone or redone change of the map shows on the page at once, not at the next poll.
    noteMaps.afterApply = [hitEditorRefresh = std::move(noteMaps.afterApply), this] {
        // The hit editor's own callback, moved out of the slot that this one takes, still runs
        // first; if there was none, the call does nothing.
        juce::NullCheckedInvocation::invoke(hitEditorRefresh);
        view.refreshFromModel();
    };
}

// ---- the note map ----

midi::NoteMapState MidiPageWiring::noteMapState() const
{
    return noteMaps.read();
}

// The map is stored first and the clips are forgotten after it, so that the next clip is written
// from the new map instead of reusing a file made with the old one.
void MidiPageWiring::setNoteMapState(const midi::NoteMapState& state)
{
    noteMaps.set(state);
    const auto lock = editor.lockState();
    editor.processor.clips().forget();
}

// Map changes made from here to `endNoteMapEdit` belong to one step of the history.
void MidiPageWiring::beginNoteMapEdit()
{
    noteMaps.begin();
}

void MidiPageWiring::endNoteMapEdit()
{
    noteMaps.commit();
}

// ---- clips ----

juce::File MidiPageWiring::clipFileForLane(int lane)
{
    const auto lock = editor.lockState();
    return editor.processor.clips().exportLaneMidiClip(lane);
}

int MidiPageWiring::currentLane() const
{
    // The parameter arrives as a float, so 1.5 parts the values 1 and 2 without an exact
    // comparison. From there up no single lane is current, which the page sees as -1.
    return editor.processor.context().rawValue("input.mode").load() >= 1.5f ? -1 : hits.editView().model.currentLane();
}

bool MidiPageWiring::clipFileCurrent() const
{
    const auto lock = editor.lockState();
    return editor.processor.clips().isLaneMidiClipCurrent();
}

bool MidiPageWiring::hasHits() const
{
    const auto lock = editor.lockState();
    return editor.processor.clips().hasHits();
}

unsigned MidiPageWiring::notesRevision() const
{
    // Joins both sources of change, so one number tells the page whether the notes it shows are
    // out of date.
    return revisionOf(noteMaps.read(), hits.editView().model.changeGeneration());
}

void MidiPageWiring::auditionNote(int lane, float velocity, int articulation)
{
    editor.processor.renderer().midiOutput.postTestNote(lane, velocity, articulation);
}

midiview::LastArticulationInfo MidiPageWiring::lastArticulation(int lane) const
{
    // The hook may be unset, in which case the page gets an empty record.
    auto* const latest = hits.editView().hooks.audition;
    return latest != nullptr ? latest->lastArticulation(lane) : midiview::LastArticulationInfo{};
}

// ---- time ----

double MidiPageWiring::tempo() const
{
    return editor.processor.transport().currentTempoBpm();
}

std::pair<int, int> MidiPageWiring::meter() const
{
    const auto meter = editor.processor.transport().meter();
    return std::pair{meter.numerator, meter.denominator};
}

midi::HostTimeMap::Ptr MidiPageWiring::hostTimeMap() const
{
    const auto lock = editor.lockState();
    return editor.processor.timeline().timeMap();
}

bool MidiPageWiring::tempoSettable() const
{
    return editor.processor.context().host.isStandalone();
}

void MidiPageWiring::setTempo(double bpm)
{
    // Gets the present tempo as well as the wanted one, together with a setter that serves for
    // either.
    midiview::changeTempo(editor.shell.undoHost, editor.processor.transport().currentTempoBpm(), bpm,
                          [this](double wanted) { setStandaloneTempo(wanted); });
}

bool MidiPageWiring::takeJump()
{
    const auto playhead = editor.processor.transport().playhead();
    const std::pair jump{playhead.jumpFrom, playhead.jumpTo};
    // The new pair is stored whatever the outcome. A first jump from 96000 to 0 differs from the
    // initial -1, -1 and gives true; the next poll sees the same pair and gives false. A negative
    // target is remembered but never reported.
    return std::exchange(seenJump, jump) != jump && jump.second >= 0;
}

void MidiPageWiring::setStandaloneTempo(double bpm)
{
    auto& context = editor.processor.context();
    // A host sets its own tempo, so only the standalone program gets past here. NaN and infinity
    // are turned away before they can be stored.
    if (!context.host.isStandalone() || !std::isfinite(bpm))
        return;
    // The exchange stores the limited tempo and returns the former one in a single atomic step. At
    // 300 BPM a request for 500 is limited to 300 again, counts as no change and keeps the clips.
    if (context.standaloneBpm.exchange(midi::sanitizeTempo(bpm)) == midi::sanitizeTempo(bpm))
        return;
    // The next drag writes a clip at the new tempo.
    const auto lock = editor.lockState();
    editor.processor.clips().forget();
}

// ---- the virtual MIDI port ----

bool MidiPageWiring::feedEnabled() const
{
    // Uses the port without a null check: the constructor hands out this interface only when a
    // port exists.
    return editor.processor.context().extensions.midiPort->isEnabled();
}

void MidiPageWiring::setFeedEnabled(bool on)
{
    settings::writeVirtualMidiOutputSetting(editor.processor.context(), on);
}

bool MidiPageWiring::feedAvailable() const
{
    return editor.processor.context().extensions.midiPort->presence() == midi::FeedPresence::Usable;
}

// ---- trigger ranges ----

ClassVizTap* MidiPageWiring::tapForLane(int lane)
{
    // Only the hi-hat and the toms have trigger ranges to show; other lanes get null. The pointer
    // is not owned by the caller.
    if (lane != core::Lane::Hat && lane != core::Lane::Toms)
        return nullptr;
    return editor.processor.context().engine.laneBank().reporter.tapOf(lane);
}

// Before the processor has a sample rate, 48000 Hz stands in, so the result isn't zero. At 96000
// Hz, a decimation of 2 would give 48000.
double MidiPageWiring::tapRate() const
{
    // The taps carry the lanes' analysis signal, which runs at a fraction of a high session rate.
    const double rate = editor.processor.getSampleRate() > 0.0 ? editor.processor.getSampleRate() : 48000.0;
    return rate / dsp::analysisDecimation(static_cast<float>(rate));
}

void MidiPageWiring::showOverlay(std::unique_ptr<juce::Component> overlay)
{
    editor.shell.overlayHost.showPanel(std::move(overlay), nullptr, shell::OverlayKind::Panel);
}

void MidiPageWiring::closeOverlay()
{
    // Deferred because the request can come from the overlay itself, which must not be destroyed
    // while its own callback is still running.
    closeLater();
}

bool MidiPageWiring::followSong() const
{
    // The switch is stored as 0 or 1, and 0.5 is the dividing line.
    return editor.processor.context().rawValue(tomsFitId).load() >= 0.5f;
}

void MidiPageWiring::setFollowSong(bool on)
{
    // Its own step unless a change of the map is being made, which then takes it in.
    const bool opened = !noteMaps.isEditing();
    if (opened)
        noteMaps.begin();
    if (auto* parameter = editor.shell.apvts.getParameter(tomsFitId))
        parameter->setValueNotifyingHost(on ? 1.0f : 0.0f);
    // Closes only a step that was opened here; committing one that was already under way would cut
    // the caller's edit in two.
    if (opened)
        noteMaps.commit();
}

midiview::tomranges::Song MidiPageWiring::song() const
{
    // Held until the hits are copied into the page's own form, so the result can be used after the
    // lock is released.
    const auto lock = editor.lockState();
    return songOf(editor.processor.tomSplits().tomRangesForEditor());
}

void MidiPageWiring::tick(bool sessionRestored)
{
    // A restore can replace the map without passing through the history's callback, so the page
    // has to be told separately.
    if (sessionRestored)
        view.refreshFromModel();
}

void MidiPageWiring::openTriggerRanges(int lane)
{
    view.openTriggerRanges(lane);
}

void MidiPageWiring::noteMapChanged()
{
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
