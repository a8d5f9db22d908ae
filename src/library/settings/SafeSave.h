#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace bt6::lib {

/// Writes a properties file kept as XML now, in the form that JUCE's own save gives it, through the project's writer:
/// a process killed midway leaves the old file whole, and its draft is swept by the next write. Afterwards the file
/// counts as saved, so its own timer writes nothing until it changes again. False, and the changes still waiting,
/// when it could not be written. Message thread, or wherever else the file's values are set.
bool saveSafely(juce::PropertiesFile& file);

} // namespace bt6::lib
