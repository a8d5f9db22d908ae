#pragma once

#include "ui/community/logic/FolderShareModel.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a shared folder holds, in the order a user reads it, and how its files become the members of a folder
// share. The walk touches the disk; the rest is pure. Any thread, except `setListing`, which is the model's.
namespace bt6::ui::community::logic {

/// A full path and the path relative to the shared folder.
using ListedFile = std::pair<std::string, std::string>;

/// Name order with numbers by value ("kick 2" before "kick 10"), ASCII case ignored, ties by bytes.
bool naturalLess(std::string_view a, std::string_view b);
/// "wav", "wave", "aif", "aiff", "aifc" or "flac" in any letter case.
bool isAudioFile(std::string_view path);
/// Appends the regular files of the folder (a link counts when its target is one), in name order, then those of
/// its subfolders when asked, down to 8 levels. Names beginning with "." and links to folders are left out.
void walkFolder(const std::string& folder, const std::string& relPrefix, int depth, bool withSubfolders,
                std::vector<ListedFile>& out);

/// The file's stem with "_" as spaces, collapsed and cut to 64 characters; "Sample" when nothing is left.
std::string memberNameFromPath(std::string_view path);
/// The drum the file's name suggests; empty when none.
std::string drumKeyFromPath(std::string_view path);

/// Puts the listing into the model as its members, keeping each file's chosen drum. A new folder also names the
/// share and picks its drum from the folder's name.
void setListing(FolderShareModel& model, const std::string& folder, const std::vector<ListedFile>& files,
                bool withSubfolders);

} // namespace bt6::ui::community::logic
