#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

// Deleting samples from a library list: the question, the move to the Trash and the word on what failed.
// Message thread.
namespace bt6::ui::library::browse {

/// "Move kick.wav to the Trash?" for one file, "Move 3 selected files to the Trash?" for more.
juce::String deletePromptMessage(const std::vector<juce::File>& files);

/// Asks "Delete samples?" over `owner`. `onDelete` gets the files only when the user chooses Delete while the owner
/// still exists; Cancel, Escape and a closed owner do nothing.
void confirmDelete(juce::Component& owner, std::vector<juce::File> files,
                   std::function<void(const std::vector<juce::File>&)> onDelete);

/// Moves each file into the trash at `trashFolder`, in order. Empty paths, folders and files that have gone are
/// skipped. Nothing is ever deleted outright. Answers the names of the files that stayed where they were.
std::vector<juce::String> trashFiles(const std::vector<juce::File>& files, const std::string& trashFolder);

/// "Could not delete samples", naming the files one a line. Nothing when there are none.
void showDeleteFailures(juce::Component& owner, const std::vector<juce::String>& failedNames);

} // namespace bt6::ui::library::browse
