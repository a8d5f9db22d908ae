#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

/// Where the user's files live. Every call asks the environment again. Not the audio thread.
namespace bt6::paths {

/// "Brontal 6" in `$XDG_DATA_HOME`, created when missing.
juce::File appDataFolder();

std::string libraryIndexFile();
std::string libraryFavouritesFile();

} // namespace bt6::paths
