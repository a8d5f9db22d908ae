#include "platform/System.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace bt6::platform {

std::uint32_t processId() noexcept
{
    return static_cast<std::uint32_t>(getpid());
}

void setCurrentThreadName(const std::string& name)
{
    constexpr std::size_t longestName = 15;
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

void releaseAddressSpace(void* reservation, std::size_t bytes) noexcept
{
    munmap(reservation, bytes);
}

} // namespace bt6::platform
