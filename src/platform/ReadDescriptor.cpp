/*
 * Opens plain files and reads them by explicit offset, which leaves no shared file position for
 * threads to disturb. The object owns its descriptor: moving hands it over, and the destructor
 * closes it.
 */
#include "platform/ReadDescriptor.h"

#include "platform/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bt6::fs {

ReadDescriptor openReadDescriptor(const std::string& path) noexcept
{
    if (!isUsablePath(path))
        return {};

    // Without O_NONBLOCK, opening a named pipe would wait for a writer.
    ReadDescriptor file;
    file.descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // The check runs on the open descriptor, not on the path, so the file tested is the file read.
    // An early return closes it through the destructor.
    if (struct stat info; !file || fstat(file.descriptor, &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return file;
}

ReadDescriptor::~ReadDescriptor()
{
    if (descriptor != closed)
        close(descriptor);
}

std::int64_t ReadDescriptor::size() const noexcept
{
    struct stat info;
    return fstat(descriptor, &info) == 0 ? info.st_size : -1;
}

std::int64_t ReadDescriptor::preadFd(std::span<std::uint8_t> buffer, std::uint64_t offset) const noexcept
{
    std::int64_t count;
    do
        count = pread(descriptor, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    while (count < 0 && errno == EINTR);
    return count;
}

bool ReadDescriptor::preadAll(std::span<std::uint8_t> buffer, std::uint64_t offset) const noexcept
{
    for (std::size_t done = 0; done < buffer.size();) {
        // A read may deliver less than was asked: if 60 of 100 bytes arrive, the next round asks
        // for 40 at offset + 60.
        const auto count = preadFd(buffer.subspan(done), offset + done);
        // Zero means the file ended before the buffer was full; without this exit the loop would
        // never finish.
        if (count <= 0)
            return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace bt6::fs
