/*
 * Moves an item into a trash folder in two steps: a record is created in "info", which claims a
 * free name, and then the item is renamed to that name in "files". The record comes first because
 * its exclusive creation settles which program owns the name. If the rename fails the record is
 * removed again, so none is left for an item that never moved.
 */
#include "platform/Trash.h"

#include "platform/PathText.h"
#include "platform/UserFolders.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bt6::platform {
namespace {

constexpr mode_t privateFolderMode = 0700;
constexpr mode_t recordMode = 0600;
/// Past this many clashing names something else is wrong.
constexpr int mostNameTries = 10000;

bool ensureFolder(const std::string& path)
{
    // Trying first and looking afterwards leaves no gap in which another program could make the
    // folder unnoticed. Only the last level is created, so the parent must exist.
    if (::mkdir(path.c_str(), privateFolderMode) == 0)
        return true;
    struct stat info{};
    return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

/// Percent-escapes all but the unreserved characters and '/', as the record's Path key wants.
std::string escapePath(const std::string& path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string escaped;
    // The bytes must be unsigned: a negative char would index before the start of the hex table.
    for (const unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            // The high four bits come first, so a space (0x20) becomes "%20". Text in UTF-8 is
            // escaped byte by byte.
            escaped += hex[c >> 4];
            escaped += hex[c & 15];
        }
    }
    return escaped;
}

std::string localTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

/// Only '/' separates here: on this system a backslash is part of a name.
std::string lastComponent(const std::string& path)
{
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole path.
    return path.substr(path.rfind('/') + 1);
}

/// "kick.wav", then "kick.2.wav", "kick.3.wav"...
std::string candidateName(const std::string& name, int attempt)
{
    if (attempt == 1)
        return name;
    const auto dot = name.rfind('.');
    // A leading dot starts no extension, so ".profile" becomes ".profile.2" and not ".2.profile".
    const auto stemLength = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, stemLength) + "." + std::to_string(attempt) + name.substr(stemLength);
}

bool writeAllText(int descriptor, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text, so each round goes on from what was accepted.
        const auto wrote = ::write(descriptor, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

/// Claims a name by creating its record exclusively, so two programs trashing at once cannot take the same one.
std::string claimName(const std::string& infoFolder, const std::string& name, const std::string& record)
{
    for (int attempt = 1; attempt <= mostNameTries; ++attempt) {
        const auto candidate = candidateName(name, attempt);
        const auto recordPath = fs::joinPath(infoFolder, candidate + ".trashinfo");
        // O_EXCL makes the test for the name and its creation a single step.
        const int descriptor = ::open(recordPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, recordMode);
        if (descriptor < 0) {
            // Only a taken name is worth another try; a full disk or a missing permission would
            // fail for the next name too.
            if (errno == EEXIST)
                continue;
            return {};
        }
        const bool written = writeAllText(descriptor, record);
        // close stands first so that it runs even after a failed write, and it may itself report a
        // write error that came late. An incomplete record is deleted.
        if (::close(descriptor) != 0 || !written) {
            ::unlink(recordPath.c_str());
            return {};
        }
        return candidate;
    }
    return {};
}

} // namespace

std::string userTrashFolder()
{
    return fs::joinPath(userDataFolder(), "Trash");
}

TrashResult moveToTrash(const std::string& path, const std::string& trashFolder)
{
    const auto source = fs::absolutePath(path);
    struct stat info{};
    // lstat looks at a link itself, so a link whose target is gone can still be moved to the
    // trash.
    if (source.empty() || ::lstat(source.c_str(), &info) != 0)
        return TrashResult::NotFound;

    const auto filesFolder = fs::joinPath(trashFolder, "files");
    const auto infoFolder = fs::joinPath(trashFolder, "info");
    // The order matters, as each call makes one level and the two subfolders need their parent.
    if (trashFolder.empty() || !ensureFolder(trashFolder) || !ensureFolder(filesFolder) || !ensureFolder(infoFolder))
        return TrashResult::NoTrash;

    // The record holds the absolute path, since a relative one would mean nothing to the program
    // that restores the item.
    const auto record = "[Trash Info]\nPath=" + escapePath(source) + "\nDeletionDate=" + localTimeNow() + "\n";
    const auto name = claimName(infoFolder, lastComponent(source), record);
    if (name.empty())
        return TrashResult::NoTrash;

    // A rename moves a whole folder in one step and copies nothing, which is why it works only
    // within one file system.
    if (::rename(source.c_str(), fs::joinPath(filesFolder, name).c_str()) == 0)
        return TrashResult::Moved;

    // Saved at once, because the unlink below may overwrite errno.
    const int failure = errno;
    ::unlink(fs::joinPath(infoFolder, name + ".trashinfo").c_str());
    return failure == EXDEV ? TrashResult::OtherDevice : TrashResult::Failed;
}

} // namespace bt6::platform
