#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

/// Note names with sharps, in the octave numbering where note 60 is C3. Message thread.
namespace bt6::ui::midiview::logic {

/// Such as C1 for 36 and F♯1 for 42; notes beyond 0..127 are limited to it.
std::string noteNameText(int note);
juce::String noteName(int note);

/// The name and the number, such as C1 · 36.
juce::String noteLabel(int note);

/// One submenu for each octave, whose items' ids are `firstItemId` plus the note; the current note is ticked.
juce::PopupMenu& buildNoteMenu(juce::PopupMenu&, int firstItemId, int currentNote);

} // namespace bt6::ui::midiview::logic
