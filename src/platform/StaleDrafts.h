#pragma once

#include <functional>
#include <string>

/// The temporary files that our writers leave beside their targets while they write, and what an interrupted write
/// left of them. Any thread.
namespace bt6::fs {

/// What a writer puts into a draft's name after its own part: ".bt6w-<process>-". A draft's name ends in ".tmp".
std::string draftMarker();

/// True for a name made with `draftMarker`, by any process.
bool isDraftName(const std::string& fileName);

/// True for the drafts whose names the file formats fix, which say nothing of their writer: "<file>.bt6tmp", and
/// "<set>.physical" and "<set>.importing" beside a ".qub" or ".bt6tmp" file.
bool isFixedDraftName(const std::string& fileName);

/// True for a draft of the file named `targetName` as JUCE's temporary files name them beside it:
/// "<stem>_temp<hex digits><extension>", with a number before the extension when that name was taken ("2", or "_2"
/// after a digit), and with a leading dot for a hidden one.
bool isJuceDraftName(const std::string& fileName, const std::string& targetName);

/// Removes the files in `folder` (not below it) that `isOurs` names, that were last written before this process
/// started, and whose writer, where the name says which, runs no more. Returns how many went.
int removeStaleFiles(const std::string& folder, const std::function<bool(const std::string& fileName)>& isOurs);

/// `removeStaleFiles` for the drafts of `draftMarker` and the fixed ones, once in each folder for the life of the
/// process.
void removeStaleDraftsOnce(const std::string& folder);

} // namespace bt6::fs
