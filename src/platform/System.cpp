/*
 * Thin wrappers over system calls for processes, random bytes, thread names and memory. The
 * address space calls form a cycle: reserve a range, commit and decommit its start as often as
 * needed, then release it.
 */
#include "platform/System.h"

#include <cerrno>
#include <csignal>
#include <limits>

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace bt6::platform {

std::uint32_t processId() noexcept
{
    return static_cast<std::uint32_t>(getpid());
}

bool mayBeRunning(std::int64_t processId) noexcept
{
    // kill gives zero and negative numbers a meaning of their own, for process groups, so they
    // must not reach it. An id too large for pid_t would be cut to another process's.
    if (processId <= 0 || processId > std::numeric_limits<pid_t>::max())
        return true;
    // Signal 0 sends nothing and only checks. A refusal such as EPERM still proves that the
    // process exists.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno != ESRCH;
}

bool secureRandomBytes(std::span<std::uint8_t> bytes) noexcept
{
    return getentropy(bytes.data(), bytes.size()) == 0;
}

void setCurrentThreadName(const std::string& name)
{
    constexpr std::size_t longestName = 15;
    // The system rejects a longer name outright instead of shortening it.
    pthread_setname_np(pthread_self(), name.substr(0, longestName).c_str());
}

void* reserveAddressSpace(std::size_t bytes) noexcept
{
    void* start = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return start == MAP_FAILED ? nullptr : start;
}

bool commitAddressSpace(void* reservation, std::size_t bytes) noexcept
{
    return mprotect(reservation, bytes, PROT_READ | PROT_WRITE) == 0;
}

void decommitAddressSpace(void* reservation, std::size_t bytes) noexcept
{
    if (bytes == 0)
        return;
    // Dropping the pages is what makes them read as zero when they are committed again; changing
    // the access alone would keep their contents.
    madvise(reservation, bytes, MADV_DONTNEED);
    mprotect(reservation, bytes, PROT_NONE);
}

void releaseAddressSpace(void* reservation, std::size_t bytes) noexcept
{
    munmap(reservation, bytes);
}

void returnFreedMemory() noexcept
{
    constexpr std::size_t keepAtTop = 0;
    malloc_trim(keepAtTop);
}

} // namespace bt6::platform
