/*
 * Claims, moves and dates files through single system calls whose outcome the kernel decides, so
 * that of several processes competing for one name only one succeeds.
 */
#include "platform/FileClaims.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bt6::platform {

ExclusiveLockFile::ExclusiveLockFile(std::string path) : lockPath(std::move(path))
{
    // O_EXCL makes the check and the creation one step.
    descriptor = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
}

ExclusiveLockFile::~ExclusiveLockFile()
{
    // Only the holder removes the file; an object that failed to create it must leave the other
    // holder's lock alone.
    if (descriptor >= 0) {
        ::unlink(lockPath.c_str());
        ::close(descriptor);
    }
}

bool renameNoReplace(const std::string& source, const std::string& target) noexcept
{
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Other errors, such as an existing target, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link refuses an existing target too.
    if (::link(source.c_str(), target.c_str()) != 0)
        return false;
    ::unlink(source.c_str());
    // Between link and unlink both names exist, but the target is never replaced.
    return true;
}

std::int64_t lastWriteMs(const std::string& path) noexcept
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return 0;
    return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
}

bool setLastWriteMs(const std::string& path, std::int64_t wallMillis) noexcept
{
    // 1500 ms becomes 1 s and 500000000 ns; access time gets the same value.
    const timespec when{static_cast<time_t>(wallMillis / 1000), static_cast<long>(wallMillis % 1000) * 1000000};
    const timespec times[2] = {when, when};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

} // namespace bt6::platform
