#pragma once

#include "core/Result.h"

#include <cstdint>
#include <string>
#include <vector>

// Where a saved sample set goes, what a copy is called, and how a finished file takes the place of its target.
// A set is never saved into the folder of unsaved work, a factory or publisher set is never overwritten in place,
// a taken name is never reused, and a target is only replaced by a complete, flushed file. Message thread.
namespace bt6::ui::qubedit::logic {

/// Of the publisher kinds (`fmt::PublisherKind`): factory, publisher and modified sets are never overwritten in place.
bool isVendorKind(std::int32_t kind);

/// The form in which paths are compared: absolute, '/' only, no trailing '/'. Letter case counts, as it does in
/// this system's file names.
std::string pathKey(const std::string& path);
bool samePath(const std::string& a, const std::string& b);
bool isInsideFolder(const std::string& path, const std::string& folder);

/// The first of the two that exists as a folder outside the unsaved work, else the library folder, else empty.
std::string pickSaveFolder(const std::string& preferred, const std::string& fallback, const std::string& library,
                           const std::string& unsavedWork);
std::string folderOutside(const std::string& folder, const std::string& unsavedWork);

/// "Kick.qub"; "Untitled.qub" for an empty name.
std::string fileNameFor(const std::string& setName);

enum class SaveNameStatus : std::int32_t { Accepted, NoFileName, InsideUnsavedWork };

struct SaveNameCheck {
    SaveNameStatus status = SaveNameStatus::Accepted;
    std::string path; ///< with ".qub" appended unless it ends so; empty unless accepted
};

SaveNameCheck checkSaveName(const std::string& chosenPath, const std::string& unsavedWork);

/// The name, or "Name_1", "Name_2" ... up to 9999, whose file the folder does not hold yet.
std::string uniqueNameInFolder(const std::string& folder, const std::string& setName);

/// "Stem_1" or the first free number after it, as a set name.
std::string copyName(const std::string& sourcePath, std::int32_t kind, const std::string& folder);

struct Destination {
    std::string path;
    bool isNewFile = false; ///< not the source file itself
};

/// Where a save of the set at `sourcePath` writes: under `newName` when one is given; a vendor set into `folder`
/// under its own name made free ("Kick 2.qub"); otherwise over the source.
Destination resolveDestination(const std::string& sourcePath, std::int32_t kind, const std::string& folder,
                               const std::string& newName, const std::string& explicitFolder);

/// Flushes the finished temporary file and renames it over the target, following a link to the target and keeping
/// its permissions. A read-only target is refused and left alone.
fmt::Result<fmt::Unit> replaceFile(const std::string& temporary, const std::string& target);

/// Removes a temporary file when it goes, whatever happened.
class TempFileGuard {
public:
    explicit TempFileGuard(std::string path);
    ~TempFileGuard();
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

    const std::string& path() const { return temporary; }

private:
    std::string temporary;
};

/// The suffix of the file that a save writes before it replaces its target.
inline constexpr const char* temporarySuffix = ".bt6tmp";

} // namespace bt6::ui::qubedit::logic

namespace bt6::ui::qubedit::logic {

/// Whether the user agreed to replace a file that the set does not own.
enum class Replacing { Refuse, Agreed };

/// A save may write `target` when nothing is there, when it is one of the set's own files (the one it was opened
/// from, the one it last saved to, the target its owner set), or when the user agreed; a factory, publisher or
/// modified set is never replaced. Refusals: code 26, "a qub called <name> is already there".
fmt::Result<fmt::Unit> mayReplace(const std::string& target, const std::vector<std::string>& ownFiles,
                                  Replacing replacing);

} // namespace bt6::ui::qubedit::logic
