#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace bt6 {

/// JUCE's standalone wrapper opens its dialogs that save and load a state at the place that the settings name, else
/// at the user's documents folder, and names there the last state file saved or loaded. Its load dialog shows that
/// file chosen, and the chosen file takes the place of a name that the user types as soon as the name box loses focus,
/// so the user who types "s1" and presses Open gets the state saved last. This names the folder of that file instead,
/// where nothing is chosen until the user chooses it. Where the documents folder does not exist, the save dialog would
/// take the folder's name for the file's ("Documents") and save the state under it, so this names the nearest folder
/// above it that exists; a folder above the documents folder gives way to it once that exists. Message thread, before
/// either dialog opens and after each of them has closed.
void offerStateFilesFromAFolder(juce::PropertySet& settings, const juce::File& documents);

/// The settings key under which the wrapper keeps the last state file saved or loaded.
inline constexpr const char* lastStateFileKey = "lastStateFile";

} // namespace bt6
