#pragma once

#include <juce_core/juce_core.h>

namespace bt6::lib {

/// The morph banks that ship with the product.
juce::File factoryMorphFolder();

/// Creates the default sample-set folder with the starter sets and a folder for morph banks in it. A folder that exists
/// is left alone, so what the user deletes stays deleted. Returns whether it exists afterwards. Not the audio thread.
bool createDefaultQubFolder();

/// `createDefaultQubFolder` for any folder and any source of starter sets. A folder made while the source was missing
/// gets the sets once the source is there, beside what the user put in it meanwhile and replacing none of it.
bool createQubFolder(const juce::File& folder, const juce::File& starterSets);

} // namespace bt6::lib
