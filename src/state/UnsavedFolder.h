#pragma once

#include <juce_core/juce_core.h>

#include <string>

/// Where sample sets live that the user has built or edited but not saved to the library.
namespace bt6 {

/// "Unsaved" in the data folder. It is not created.
juce::File unsavedFolder();

/// A folder inside it, created when missing.
juce::File unsavedSubfolder(const std::string& name);

/// Whether `path` is an existing file below the "Unsaved" folder once ".." and links are resolved.
/// Such paths come from saved sessions and decide where files are deleted, so their spelling is not trusted.
bool isUnsavedQubPath(const std::string& path);

/// Deletes the files "<prefix>-*.qub" directly in `folder`, but not one named `keptName`; returns how many went.
int deleteUnsavedSetsWithPrefix(const juce::File& folder, const std::string& prefix, const std::string& keptName = {});

} // namespace bt6
