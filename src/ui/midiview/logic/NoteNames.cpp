/*
 * Names MIDI notes and builds the note menu from those names, one octave to a submenu. Text, label
 * and menu share one octave numbering, so they agree.
 */
#include "ui/midiview/logic/NoteNames.h"

#include "core/Utf8.h"

#include <algorithm>
#include <array>

namespace bt6::ui::midiview::logic {
namespace {

// The lowest octave is also the shift in note names: note 60 gives 60 / 12 - 2 = 3. The highest
// follows from 127 / 12 - 2 = 8, so both must change together.
constexpr int lowestOctave = -2, highestOctave = 8;

} // namespace

std::string noteNameText(int note)
{
    static constexpr std::array<const char*, 12> names{"C",  "C\u266F", "D",  "D\u266F", "E",  "F",
                                                       "F\u266F", "G", "G\u266F", "A", "A\u266F", "B"};
    const int n = std::clamp(note, 0, 127);
    return names[static_cast<std::size_t>(n % 12)] + std::to_string(n / 12 + lowestOctave);
}

juce::String noteName(int note)
{
    return core::utf8(noteNameText(note));
}

juce::String noteLabel(int note)
{
    return noteName(note) + core::utf8(" \u00B7 ") + juce::String(std::clamp(note, 0, 127));
}

juce::PopupMenu& buildNoteMenu(juce::PopupMenu& menu, int firstItemId, int currentNote)
{
    for (int octave = lowestOctave; octave <= highestOctave; ++octave) {
        juce::PopupMenu notes;
        bool holdsCurrent = false;
        const int first = (octave - lowestOctave) * 12;
        // The top octave begins at note 120 and stops at 127, so it has eight items instead of
        // twelve.
        for (int note = first; note < first + 12 && note <= 127; ++note) {
            notes.addItem(firstItemId + note, noteLabel(note), true, note == currentNote);
            holdsCurrent = holdsCurrent || note == currentNote;
        }
        // The submenu holding the current note is ticked as well, so the note can be found without
        // opening them all. A current note outside 0..127 ticks nothing.
        menu.addSubMenu("Octave " + juce::String(octave), notes, true, nullptr, holdsCurrent);
    }
    return menu;
}

} // namespace bt6::ui::midiview::logic
