#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace bt6 {

/// JUCE's standalone wrapper opens its dialogs that save and load a state at the state file that the settings name,
/// else at the user's documents folder. Where that folder does not exist, its dialog would take the folder's name
/// for the file's ("Documents") and save the state under it. This names the nearest folder above it that exists
/// instead, and leaves a state file that the user chose alone; a folder named here gives way to the documents folder
/// once that exists. Message thread, before either dialog opens.
void offerStateFilesFromAFolder(juce::PropertySet& settings, const juce::File& documents);

/// The settings key under which the wrapper keeps the last state file saved or loaded.
inline constexpr const char* lastStateFileKey = "lastStateFile";

} // namespace bt6
