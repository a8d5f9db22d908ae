#pragma once

#include "ui/midiview/logic/NoteMapRows.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::midiview {

class MidiView;

/// A row of the NOTE MAP box.
struct NoteMapBoxRow {
    using Kind = logic::NoteMapRow::Kind;
    Kind kind = Kind::LaneRow;
    int lane = 0;
    int articulation = -1;
    bool single = false; ///< the lane row under a header while the lane's AUTO is off
    int height = 28;
    juce::Rectangle<int> bounds, iconArea, autoLabelArea;
};

/// The MIDI page's boxes beside the roll, NOTE MAP, INPUT and OUTPUT: where their rows and controls lie, how they
/// are painted, and which row a point falls in. It places the page's own controls and keeps nothing. Message thread.
class MidiViewBoxes {
public:
    explicit MidiViewBoxes(MidiView&);

    /// Builds the note map's rows anew and lays out the page.
    void layout();
    void paint(juce::Graphics&) const;

    const NoteMapBoxRow* rowAt(juce::Point<int>, bool insideRowsOnly) const;
    /// The lane whose trigger-ranges icon is under the point, or -1.
    int iconLaneAt(juce::Point<int>) const;

private:
    void rebuildNoteMapRows();
    void layoutDefault();
    void layoutCompact();
    void layoutNoteMapHeader(juce::Rectangle<int> box, int& rowsX, int& rowsTop, int& rowsWidth, int& rowsBottom);
    void layoutRow(NoteMapBoxRow&, juce::Rectangle<int> bounds);
    void layoutInputOutput(juce::Rectangle<int>);
    void paintSection(juce::Graphics&, juce::Rectangle<int>, const char* title) const;
    void paintRow(juce::Graphics&, const NoteMapBoxRow&) const;
    void paintOpennessLine(juce::Graphics&) const;

    MidiView& page;
};

} // namespace bt6::ui::midiview
