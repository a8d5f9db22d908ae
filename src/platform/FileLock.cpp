/*
 * Takes a blocking flock on a file that it creates when needed, and releases it on destruction.
 */
#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace bt6::platform {

FileLock::FileLock(const std::string& path)
{
    // O_NOFOLLOW refuses a symbolic link as the lock file.
    const int opened = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (opened < 0)
        return;
    int result = 0;
    // A signal can interrupt the wait, which then starts again.
    do
        result = ::flock(opened, LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(opened);
        return;
    }
    descriptor = opened;
}

FileLock::~FileLock()
{
    if (descriptor >= 0) {
        ::flock(descriptor, LOCK_UN);
        ::close(descriptor);
    }
}

} // namespace bt6::platform
