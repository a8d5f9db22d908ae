#pragma once

#include "ui/edit/EditViewHooks.h"
#include "ui/editor/EditorContext.h"
#include "ui/midiview/MidiView.h"

namespace bt6::ui::midiview {
class NoteMapUndo;
}

namespace bt6::ui::editor {

class HitEditorWiring;

/// Puts the MIDI page into the editor and ties it to the processor, beside the hit editor whose hits and note-map
/// history it shares. Its port toggle switches the virtual MIDI output port, and shows only where the port can be
/// used or is switched off. In the standalone program the roll's tempo field sets the recording tempo.
class MidiPageWiring final : public ViewWiring,
                             private midiview::NoteMapStore,
                             private midiview::ClipSource,
                             private midiview::SongTime,
                             private midiview::FeedPort,
                             private midiview::LaneNotes,
                             private midiview::TriggerRangeHost,
                             private edit::NoteMapPage {
public:
    MidiPageWiring(EditorContext&, HitEditorWiring& hitEditor);

    void tick(bool sessionRestored) override;
    void returnToStart() override;

private:
    // The note map, kept in the hit editor's history.
    midi::NoteMapState noteMapState() const override;
    void setNoteMapState(const midi::NoteMapState&) override;
    void beginNoteMapEdit() override;
    void endNoteMapEdit() override;

    // The processor's clips.
    juce::File clipFileForLane(int lane) override;
    int currentLane() const override;
    bool clipFileCurrent() const override;
    bool hasHits() const override;
    unsigned notesRevision() const override;

    // The transport.
    double tempo() const override;
    std::pair<int, int> meter() const override;
    midi::HostTimeMap::Ptr hostTimeMap() const override;
    bool tempoSettable() const override;
    void setTempo(double bpm) override;

    // The virtual MIDI output port, where the build has one.
    bool feedEnabled() const override;
    void setFeedEnabled(bool) override;
    bool feedAvailable() const override;

    void auditionNote(int lane, float velocity, int articulation) override;
    midiview::LastArticulationInfo lastArticulation(int lane) const override;

    // The trigger ranges' overlay.
    ClassVizTap* tapForLane(int lane) override;
    double tapRate() const override;
    void showOverlay(std::unique_ptr<juce::Component>) override;
    void closeOverlay() override;
    bool followSong() const override;
    void setFollowSong(bool) override;
    midiview::tomranges::Song song() const override;

    // What the hit editor's lane card asks of the page.
    void openTriggerRanges(int lane) override;
    void noteMapChanged() override;

    /// The standalone program's recording tempo, in BPM; kept to 20..300.
    void setStandaloneTempo(double bpm);
    bool midiPageShown() const;
    /// True once for each jump of the transport while it plays, so that the roll's playhead snaps there.
    bool takeJump();

    EditorContext& editor;
    HitEditorWiring& hits;
    midiview::NoteMapUndo& noteMaps;
    midiview::MidiView& view;
    std::function<void()> closeLater;
    std::pair<std::int64_t, std::int64_t> seenJump{-1, -1}; ///< from and to
};

} // namespace bt6::ui::editor
