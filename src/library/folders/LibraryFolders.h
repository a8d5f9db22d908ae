#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <string_view>

/// The standard folders of the user's sample library. Nothing here creates one. Not the audio thread.
namespace bt6::lib {

/// "Qub Files" in the user's data folder.
juce::File defaultQubFolder();

/// The library's main folder: the one set for this process, else the default one.
juce::File libraryRootFolder();

/// An empty file returns to the default folder.
void setLibraryRootFolder(const juce::File&);

/// "User Qubs" in the main folder, where new sets go.
juce::File userQubsFolder();

/// "Morph Files" in the default folder.
juce::File morphFilesFolder();

/// Equal for all spellings of one folder's path. Links are not followed.
std::string folderKey(std::string_view path);

/// "1,204 QUBs and 3 samples".
std::string libraryCountText(std::uint64_t sets, std::uint64_t samples);

} // namespace bt6::lib
