/*
 * Writes and replaces files so that a failure leaves either the old or the new content under the
 * target name wherever a draft is used. Whole replacements fill a uniquely named sibling, flush
 * it, close it and rename it over the target; moves between file systems take the same path. The
 * overwrite functions instead open the target itself through a series of fallbacks and end with a
 * sibling when the target cannot be opened. Failures go to the thread's error record, which is put
 * back when a fallback succeeds.
 */
#include "platform/FileReplace.h"

#include "platform/StaleDrafts.h"
#include "platform/System.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace bt6::fs {
namespace {

struct Opened {
    FileHandle file;
    OverwriteOutcome outcome = OverwriteOutcome::Failed;
};

/// Nothing for a folder, a link or a missing file.
std::optional<struct stat> plainFileAt(const std::string& path) noexcept
{
    // lstat looks at a link itself, so callers never change or delete a file through one.
    struct stat info;
    if (isUsablePath(path) && lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return info;
    return std::nullopt;
}

std::string uniqueSuffix()
{
    // The counter separates calls within a process; the process id, an address and the clock
    // separate processes.
    static std::atomic<unsigned> counter{0};
    const unsigned long long perProcess = reinterpret_cast<std::uintptr_t>(&counter) & 0xFFFFFF;
    const unsigned long long nanos =
        std::chrono::steady_clock::now().time_since_epoch() / std::chrono::nanoseconds(1) & 0xFFFFFFFF;

    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "-%u-%llx%llx-%u", platform::processId(), perProcess, nanos, ++counter);
    return suffix;
}

/// A draft's name is recognisable, so that what an interrupted write left can be found and removed.
std::string draftSuffix()
{
    return draftMarker() + uniqueSuffix().substr(1) + ".tmp";
}

template <typename Suffix>
FileHandle openUnique(std::string& path, Suffix suffix)
{
    // `path` changes only on success and then names the file that was created. Only a name already
    // taken is worth another try; other errors would meet the next name as well.
    constexpr int attempts = 4;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        auto candidate = path + suffix();
        if (auto file = createNew(candidate)) {
            path = std::move(candidate);
            return file;
        }
        if (errno != EEXIST)
            break;
    }
    return nullptr;
}

Opened openInPlace(const std::string& path)
{
    if (auto file = openForWrite(path))
        return {std::move(file), OverwriteOutcome::Direct};
    // Anything but a plain file stops here, so a folder or a link is neither made writable nor
    // deleted.
    if (!plainFileAt(path))
        return {};

    clearReadOnly(path);
    if (auto file = openForWrite(path))
        return {std::move(file), OverwriteOutcome::AfterClearingReadOnly};
    if (removeFile(path))
        return {openForWrite(path), OverwriteOutcome::AfterDeleting};
    return {};
}

/// A file's own permissions never stand in the way of deleting it here, so they are left alone.
Opened openAfresh(const std::string& path)
{
    // The existing file is never opened for writing. Deleting its name leaves other hard links to
    // it with their old content.
    if (auto file = createNew(path))
        return {std::move(file), OverwriteOutcome::Direct};
    if (plainFileAt(path) && removeFile(path))
        return {createNew(path), OverwriteOutcome::AfterDeleting};
    return {};
}

FileHandle openOrFallBack(Opened (*open)(const std::string&), std::string& path, OverwriteOutcome* outcome)
{
    // The failed attempts record errors on the way. Once some file is open these are undone, so
    // that the caller does not report a failure that was overcome; if all fail, they stay.
    const auto recordBefore = threadFileError();
    auto opened = open(path);
    // This changes `path` to the sibling's name, so the caller must go on with the updated path.
    if (!opened.file)
        opened = {openUniqueSibling(path), OverwriteOutcome::AsSibling};

    if (opened.file)
        threadFileError() = recordBefore;
    if (outcome)
        *outcome = opened.file ? opened.outcome : OverwriteOutcome::Failed;
    return std::move(opened.file);
}

/// Records nothing; `errno` tells why it failed.
bool renameKeepingMode(const std::string& source, const std::string& target) noexcept
{
    if (!isUsablePath(source) || !isUsablePath(target))
        return false;

    // The source takes on the target's permissions before the rename, so the file never shows up
    // under the target name with others. A draft with 0600 that replaces a file with 0644 arrives
    // with 0644.
    const auto moved = plainFileAt(source), replaced = plainFileAt(target);
    const bool inherits = moved && replaced && chmod(source.c_str(), replaced->st_mode & ACCESSPERMS) == 0;
    if (std::rename(source.c_str(), target.c_str()) == 0)
        return true;

    // chmod may overwrite errno, which callers still need, above all to recognise EXDEV.
    const int error = errno;
    if (inherits)
        chmod(source.c_str(), moved->st_mode & ALLPERMS);
    errno = error;
    return false;
}

void recordRenameFailure(const std::string& source, const std::string& target) noexcept
{
    // Of the two paths the longer one is recorded, and the source when they are equally long.
    recordLastError(utf16Length(target) > utf16Length(source) ? target : source);
}

/// The rename has happened by now, so a folder that cannot be synced is no reason to report a failure.
void syncFolderOf(const std::string& path)
{
    // "/a/b.txt" gives "/a/.", and a bare "b.txt" gives ".", because npos + 1 wraps to 0.
    const auto folder = path.substr(0, path.rfind('/') + 1) + '.';
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    // Syncing the folder makes the rename itself last through a power failure; the file's own
    // flush does not cover that.
    fsync(descriptor);
    close(descriptor);
}

/// Lets `fill` write a new sibling of `target`, given as a stream and a path, and then puts that in its place.
template <typename Fill>
bool replaceThroughSibling(const std::string& target, Fill fill)
{
    removeStaleDraftsOnce(target.substr(0, target.rfind('/') + 1));
    auto draft = target;
    auto file = openUnique(draft, draftSuffix);
    if (!file)
        return false;
    // The order matters: the content has to reach the disk before the rename gives it the target's
    // name, or a crash could leave that name on an incomplete file. The first step that fails
    // skips the rest, and only the draft is removed.
    if (fill(file.get(), draft) && flushToDisk(file.get(), draft) != FlushResult::Failed &&
        closeFile(std::move(file), draft) && renameDurable(draft, target))
        return true;
    removeFile(draft);
    return false;
}

} // namespace

FileHandle createNew(const std::string& path) noexcept
{
    // The "x" makes opening fail with EEXIST when the name exists, which the retries for unique
    // names rely on.
    auto file = openUtf8(path, "wbx");
    if (!file)
        recordLastError(path);
    return file;
}

FileHandle openUniqueSibling(std::string& path)
{
    return openUnique(path, uniqueSuffix);
}

FileHandle openForOverwrite(std::string& path, OverwriteOutcome* outcome)
{
    return openOrFallBack(openInPlace, path, outcome);
}

FileHandle openForOverwriteLinked(std::string& path, OverwriteOutcome* outcome)
{
    return openOrFallBack(openAfresh, path, outcome);
}

bool renameReplacing(const std::string& source, const std::string& target)
{
    if (renameKeepingMode(source, target))
        return true;
    recordRenameFailure(source, target);
    return false;
}

bool renameDurable(const std::string& source, const std::string& target)
{
    if (!renameReplacing(source, target))
        return false;
    syncFolderOf(target);
    return true;
}

bool moveReplacing(const std::string& source, const std::string& target)
{
    if (renameKeepingMode(source, target))
        return true;
    // Only a move between file systems is worth a copy; any other error is reported as it stands.
    if (errno != EXDEV) {
        recordRenameFailure(source, target);
        return false;
    }
    if (!replaceThroughSibling(target, [&](std::FILE*, const std::string& draft) { return copyFile(source, draft); }))
        return false;
    // The source goes only after the copy is in place, so an interruption leaves both files and
    // not neither. The move counts as done even if this removal fails.
    removeFile(source);
    return true;
}

bool replaceContent(const std::string& path, std::span<const std::uint8_t> bytes)
{
    return replaceThroughSibling(
        path, [&](std::FILE* file, const std::string& draft) { return writeAll(file, bytes, draft); });
}

} // namespace bt6::fs
