#pragma once

#include <juce_core/juce_core.h>

namespace bt6::lib {

/// The morph banks that ship with the product.
juce::File factoryMorphFolder();

/// Creates the default sample-set folder with the starter sets and a folder for morph banks in it. A folder that exists
/// is left alone, so what the user deletes stays deleted. Returns whether it exists afterwards. Not the audio thread.
bool createDefaultQubFolder();

} // namespace bt6::lib
