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

/// Removes the files in `folder` (not below it) that `isOurs` names, that were last written before this process
/// started, and whose writer, where the name says which, runs no more. Returns how many went.
int removeStaleFiles(const std::string& folder, const std::function<bool(const std::string& fileName)>& isOurs);

/// `removeStaleFiles` for the drafts of `draftMarker`, once in each folder for the life of the process.
void removeStaleDraftsOnce(const std::string& folder);

} // namespace bt6::fs
