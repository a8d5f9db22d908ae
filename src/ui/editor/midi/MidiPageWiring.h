#pragma once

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
class MidiPageWiring final : public ViewWiring {
public:
    MidiPageWiring(EditorContext&, HitEditorWiring& hitEditor);

    void tick(bool sessionRestored) override;
    void returnToStart() override;

private:
    using Hooks = midiview::MidiView::Hooks;

    void wireNoteMap(Hooks&);
    void wireClips(Hooks&);
    void wireTime(Hooks&);
    void wireTriggerRanges(Hooks&);
    void wirePort(Hooks&);
    /// The standalone program's recording tempo, in BPM; kept to 20..300.
    void setStandaloneTempo(double bpm);
    bool midiPageShown() const;
    /// True once for each jump of the transport while it plays, so that the roll's playhead snaps there.
    bool takeJump();

    EditorContext& editor;
    HitEditorWiring& hits;
    midiview::NoteMapUndo& noteMaps;
    midiview::MidiView& view;
    std::pair<std::int64_t, std::int64_t> seenJump{-1, -1}; ///< from and to
};

} // namespace bt6::ui::editor
