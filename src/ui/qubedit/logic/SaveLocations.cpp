/*
 * Decides which path a save writes to and puts the finished file there. Folder and name choices
 * rest on one normalised text form of a path, which is also how the folder of unsaved work is kept
 * out. A destination is worked out from the set's kind, its source path and an optional new name;
 * whether an existing file there may be replaced is a separate question, and the replacement
 * itself is a flush followed by a rename. No state is kept between calls, so a free name is only
 * free at the moment it was looked up.
 */
#include "ui/qubedit/logic/SaveLocations.h"

#include "format/Failure.h"
#include "format/Qub6File.h"
#include "platform/FileReplace.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace bt6::ui::qubedit::logic {
namespace {

constexpr int mostNumberedNames = 9999;

/// The text before the last separator; empty when there is none.
std::string folderOf(const std::string& path)
{
    const auto at = path.find_last_of("/\\");
    return at == std::string::npos ? std::string{} : path.substr(0, at);
}

bool exists(const std::string& path)
{
    return fs::stat(path).exists;
}

bool isUsableFolder(const std::string& folder, const std::string& unsavedWork)
{
    if (folder.empty() || isInsideFolder(folder, unsavedWork))
        return false;
    const auto status = fs::stat(folder);
    return status.exists && status.isDirectory;
}

/// The part of the file name after its stem, with the dot.
std::string extensionAfterStem(const std::string& path)
{
    const std::string name = fs::fileName(path);
    return name.substr(fs::fileStem(path).size());
}

} // namespace

bool isVendorKind(std::int32_t kind)
{
    return kind == 1 || kind == 2 || kind == 4;
}

std::string pathKey(const std::string& path)
{
    if (path.empty())
        return {};
    std::string key = fs::absolutePath(path);
    for (char& c : key)
        if (c == '\\')
            c = '/';
    // Stops at one character so that the root stays "/"; "/sets/kits//" becomes "/sets/kits".
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key;
}

bool samePath(const std::string& a, const std::string& b)
{
    // Two empty paths do not count as the same, since neither names a file.
    return !a.empty() && !b.empty() && pathKey(a) == pathKey(b);
}

bool isInsideFolder(const std::string& path, const std::string& folder)
{
    if (path.empty() || folder.empty())
        return false;
    const std::string k = pathKey(path), f = pathKey(folder);
    if (k == f)
        return true;
    // The closing slash keeps siblings apart: "/a/work2/x" is not inside "/a/work". A root folder
    // already ends in one, and a second would match nothing.
    const std::string prefix = f.ends_with('/') ? f : f + "/";
    return k.size() > prefix.size() && k.starts_with(prefix);
}

std::string pickSaveFolder(const std::string& preferred, const std::string& fallback, const std::string& library,
                           const std::string& unsavedWork)
{
    if (isUsableFolder(preferred, unsavedWork))
        return preferred;
    if (isUsableFolder(fallback, unsavedWork))
        return fallback;
    // The library is tested only against the unsaved work, not for existence, so the result can be
    // a folder that is not there yet.
    return folderOutside(library, unsavedWork);
}

std::string folderOutside(const std::string& folder, const std::string& unsavedWork)
{
    return folder.empty() || isInsideFolder(folder, unsavedWork) ? std::string{} : folder;
}

std::string fileNameFor(const std::string& setName)
{
    return (setName.empty() ? std::string{"Untitled"} : setName) + ".qub";
}

SaveNameCheck checkSaveName(const std::string& chosenPath, const std::string& unsavedWork)
{
    if (chosenPath.empty() || fs::fileName(chosenPath).empty())
        return {SaveNameStatus::NoFileName, {}};
    if (isInsideFolder(chosenPath, unsavedWork))
        return {SaveNameStatus::InsideUnsavedWork, {}};
    const std::string name = fs::fileName(chosenPath);
    // "Kick.qub" passes with a stem of 4 plus 4 characters. A bare ".qub" is too short and becomes
    // ".qub.qub"; the match is case-sensitive, so "Kick.QUB" becomes "Kick.QUB.qub".
    const bool hasExtension = name.size() > 4 && name.ends_with(".qub") && fs::fileStem(name).size() + 4 == name.size();
    return {SaveNameStatus::Accepted, hasExtension ? chosenPath : chosenPath + ".qub"};
}

std::string uniqueNameInFolder(const std::string& folder, const std::string& setName)
{
    const std::string base = setName.empty() ? std::string{"Untitled"} : setName;
    if (!exists(fs::joinPath(folder, base + ".qub")))
        return base;
    for (int n = 1; n <= mostNumberedNames; ++n) {
        const std::string candidate = base + "_" + std::to_string(n);
        if (!exists(fs::joinPath(folder, candidate + ".qub")))
            return candidate;
    }
    return base + "_copy";
}

std::string copyName(const std::string& sourcePath, std::int32_t kind, const std::string& folder)
{
    const std::string stem = fs::fileStem(sourcePath);
    for (int n = 1; n <= mostNumberedNames; ++n) {
        const std::string candidate = stem + "_" + std::to_string(n);
        // Asks resolveDestination() so that the path tested is the one a save under this name
        // would write: in the given folder for a vendor set, beside the source for others.
        if (!exists(resolveDestination(sourcePath, kind, folder, candidate, {}).path))
            return candidate;
    }
    return stem + "_copy";
}

Destination resolveDestination(const std::string& sourcePath, std::int32_t kind, const std::string& folder,
                               const std::string& newName, const std::string& explicitFolder)
{
    const std::string extension = extensionAfterStem(sourcePath);
    if (!newName.empty()) {
        // An explicit folder wins over both defaults, but it counts only together with a new name;
        // the branches below ignore it.
        const std::string target = !explicitFolder.empty() ? explicitFolder
                                   : isVendorKind(kind)     ? folder
                                                            : folderOf(sourcePath);
        return {fs::joinPath(target, newName + (extension.empty() ? std::string{".qub"} : extension)), true};
    }
    if (isVendorKind(kind)) {
        std::string candidate = fs::joinPath(folder, fs::fileName(sourcePath));
        // The plain name is tried first and numbering starts at 2: with "Kick.qub" and "Kick
        // 2.qub" taken, the result is "Kick 3.qub".
        for (std::uint64_t n = 2; exists(candidate); ++n)
            candidate = fs::joinPath(folder, fs::fileStem(sourcePath) + " " + std::to_string(n) + extension);
        return {candidate, true};
    }
    return {sourcePath, false};
}

fmt::Result<fmt::Unit> replaceFile(const std::string& temporary, const std::string& target)
{
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file.
    if (fs::syncFile(temporary) == fs::FlushResult::Failed)
        return fmt::failure(fmt::ErrorCode::WriteIo, "sync of '", temporary, "' failed; '", target, "' is unchanged");

    // Like the container's writer: a link is followed to the file it names, and a read-only file stays as it is.
    std::string resolved = target;
    std::error_code error;
    // Renaming onto the link itself would replace the link and leave the file it names untouched.
    // If the link cannot be resolved, the path stays as given.
    if (std::filesystem::is_symlink(target, error))
        if (const auto canonical = std::filesystem::canonical(target, error); !error)
            resolved = canonical.string();
    // Needs its own test because a POSIX rename depends on the folder's permissions and would
    // replace a read-only file.
    if (fs::isFile(resolved) && fs::isReadOnly(resolved)) {
        fs::recordError(EACCES, target);
        return fmt::failure(fmt::ErrorCode::WriteIo, "'", target, "' is read-only");
    }
    if (!fs::renameDurable(temporary, resolved))
        return fmt::failure(fmt::ErrorCode::WriteIo, "rename to '", target, "' failed");
    return fmt::Unit{};
}

TempFileGuard::TempFileGuard(std::string path) : temporary(std::move(path)) {}

TempFileGuard::~TempFileGuard()
{
    // After a successful replaceFile() the file has moved away from this path, so the guard needs
    // no release call.
    if (!temporary.empty())
        fs::removeFile(temporary);
}

} // namespace bt6::ui::qubedit::logic

namespace bt6::ui::qubedit::logic {

fmt::Result<fmt::Unit> mayReplace(const std::string& target, const std::vector<std::string>& ownFiles,
                                  Replacing replacing)
{
    if (!fs::stat(target).exists)
        return fmt::Unit{};
    const bool own = std::any_of(ownFiles.begin(), ownFiles.end(), [&](const std::string& p) { return samePath(p, target); });
    const auto refusal = fmt::failure(fmt::ErrorCode::ModelInvalid, "a qub called ", fs::fileName(target),
                                      " is already there");
    // A set with a bad signature still has to open here, so that its publisher kind can be seen.
    fmt::Qub6ReaderPolicy tellingModified;
    tellingModified.acceptBadSignature = true;
    // Comes before the ownership and agreement test, so neither can permit replacing a vendor set.
    // A target that does not open has no kind to check and is decided by that later test.
    if (const auto opened = fmt::Qub6File::open(target, tellingModified))
        if (isVendorKind(static_cast<std::int32_t>(opened->provenance().kind)))
            return refusal;
    if (own || replacing == Replacing::Agreed)
        return fmt::Unit{};
    return refusal;
}

} // namespace bt6::ui::qubedit::logic
