#include "platform/Files.h"

#include "platform/UserFolders.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace bt6::fs {
namespace {

constexpr std::size_t chunkBytes = 65536;

FlushResult flushDescriptor(int descriptor, const std::string& path) noexcept
{
    if (fsync(descriptor) == 0)
        return FlushResult::Flushed;
    recordLastError(path);
    return errno == EINVAL || errno == ENOTSUP ? FlushResult::Unsupported : FlushResult::Failed;
}

bool isSameFile(const std::string& a, const std::string& b) noexcept
{
    struct stat first, second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool copyContent(std::FILE* from, const std::string& source, std::FILE* to, const std::string& target)
{
    std::vector<std::uint8_t> chunk(chunkBytes);
    while (const auto count = std::fread(chunk.data(), 1, chunk.size(), from))
        if (!writeAll(to, {chunk.data(), count}, target))
            return false;
    if (!std::ferror(from))
        return true;
    recordLastError(source);
    return false;
}

} // namespace

bool isUsablePath(const std::string& path) noexcept
{
    if (!path.empty() && path.find('\0') == std::string::npos && isValidUtf8(path))
        return true;
    errno = EILSEQ;
    return false;
}

FileHandle openUtf8(const std::string& path, const char* mode) noexcept
{
    if (!isUsablePath(path))
        return nullptr;

    // "e" keeps the file out of the host's child processes.
    char closingMode[8];
    std::snprintf(closingMode, sizeof closingMode, "%se", mode);
    FileHandle file(std::fopen(path.c_str(), closingMode));

    if (struct stat info; file && fstat(fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode)) {
        file.reset();
        errno = EISDIR;
    }
    return file;
}

FileHandle openForRead(const std::string& path) noexcept
{
    return openUtf8(path, "rb");
}

FileHandle openForWrite(const std::string& path) noexcept
{
    if (isReadOnly(path)) {
        recordError(errno = EACCES, path);
        return nullptr;
    }
    auto file = openUtf8(path, "wb");
    if (!file)
        recordLastError(path);
    return file;
}

bool writeAll(std::FILE* file, std::span<const std::uint8_t> bytes, const std::string& path) noexcept
{
    if (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size())
        return true;
    recordLastError(path);
    return false;
}

bool closeFile(FileHandle file, const std::string& path) noexcept
{
    if (!file)
        return false;
    const bool failedEarlier = std::ferror(file.get()) != 0;
    if (std::fclose(file.release()) == 0)
        return !failedEarlier;
    recordLastError(path);
    return false;
}

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    constexpr std::size_t largestFileBytes = 320 * 1024 * 1024;

    bytes.clear();
    const auto file = openForRead(path);
    const auto expectedBytes = static_cast<std::size_t>(stat(path).size);
    if (!file || expectedBytes > largestFileBytes)
        return false;

    bytes.reserve(expectedBytes + chunkBytes);
    for (auto count = chunkBytes; count == chunkBytes;) {
        const auto at = bytes.size();
        bytes.resize(at + chunkBytes);
        count = std::fread(bytes.data() + at, 1, chunkBytes, file.get());
        bytes.resize(at + count);
        if (bytes.size() > largestFileBytes)
            return false;
    }
    return !std::ferror(file.get());
}

FlushResult flushToDisk(std::FILE* file, const std::string& path) noexcept
{
    if (!file)
        return FlushResult::Failed;
    if (std::fflush(file) != 0) {
        recordLastError(path);
        return FlushResult::Failed;
    }
    return flushDescriptor(fileno(file), path);
}

FlushResult syncFile(const std::string& path)
{
    constexpr int attempts = 5;
    constexpr std::chrono::milliseconds pause{100};

    for (int attempt = 1;; ++attempt) {
        if (const auto file = openUtf8(path, "r+b"))
            return flushDescriptor(fileno(file.get()), path);

        const bool busy = classifyOsError(errno) == OsErrorClass::InUse;
        if (!busy || attempt == attempts) {
            recordLastError(path);
            return busy ? FlushResult::Locked : FlushResult::Failed;
        }
        std::this_thread::sleep_for(pause);
    }
}

FileStatus stat(const std::string& path) noexcept
{
    constexpr std::int64_t secondsFrom1601To1970 = 11'644'473'600, ticksPerSecond = 10'000'000, nanosPerTick = 100;

    struct stat info;
    if (!isUsablePath(path) || ::stat(path.c_str(), &info) != 0)
        return {};
    return {.exists = true,
            .isDirectory = S_ISDIR(info.st_mode),
            .size = info.st_size,
            .mtime = info.st_mtim.tv_sec,
            .lastWriteTime =
                (info.st_mtim.tv_sec + secondsFrom1601To1970) * ticksPerSecond + info.st_mtim.tv_nsec / nanosPerTick};
}

std::vector<DirEntry> listDirectory(const std::string& path)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(isUsablePath(path) ? opendir(path.c_str()) : nullptr, closedir);
    if (!folder)
        return {};

    const auto modeOf = [&](const char* name, int flags) {
        struct stat info;
        return fstatat(dirfd(folder.get()), name, &info, flags) == 0 ? info.st_mode : mode_t{};
    };

    std::vector<DirEntry> entries;
    while (const dirent* found = readdir(folder.get())) {
        const std::string_view name = found->d_name;
        if (name == "." || name == ".." || !isValidUtf8(name))
            continue;
        const mode_t own =
            found->d_type == DT_UNKNOWN ? modeOf(found->d_name, AT_SYMLINK_NOFOLLOW) : DTTOIF(found->d_type);
        const mode_t followed = S_ISLNK(own) ? modeOf(found->d_name, 0) : own;
        entries.push_back({std::string(name), S_ISDIR(followed), S_ISLNK(own)});
    }
    return entries;
}

bool createDirectory(const std::string& path) noexcept
{
    if (isUsablePath(path) && mkdir(path.c_str(), ACCESSPERMS) == 0)
        return true;
    const int error = errno;
    if (stat(path).isDirectory)
        return true;
    recordError(error, path, true);
    return false;
}

bool removeFile(const std::string& path) noexcept
{
    return isUsablePath(path) && unlink(path.c_str()) == 0;
}

bool isReadOnly(const std::string& path) noexcept
{
    struct stat info;
    return isUsablePath(path) && ::stat(path.c_str(), &info) == 0 && !(info.st_mode & S_IWUSR);
}

bool clearReadOnly(const std::string& path) noexcept
{
    struct stat info;
    if (!isUsablePath(path) || lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return (info.st_mode & S_IWUSR) || chmod(path.c_str(), (info.st_mode & ALLPERMS) | S_IWUSR) == 0;
}

bool copyFile(const std::string& source, const std::string& target)
{
    const auto from = openForRead(source);
    if (!from) {
        recordLastError(source);
        return false;
    }
    // Opening the target would empty the source.
    if (isSameFile(source, target))
        return true;

    auto to = openForWrite(target);
    if (!to)
        return false;
    if (copyContent(from.get(), source, to.get(), target) && closeFile(std::move(to), target))
        return true;
    removeFile(target);
    return false;
}

std::string makeTempFile(const std::string& prefix)
{
    constexpr std::string_view suffix = ".tmp";
    auto path = joinPath(platform::temporaryFolder(), prefix.substr(0, 3).append("XXXXXX").append(suffix));
    const int descriptor = mkostemps(path.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (descriptor < 0)
        return {};
    close(descriptor);
    return path;
}

} // namespace bt6::fs
