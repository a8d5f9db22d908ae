#include "platform/Pages.h"

#include <atomic>

#include <sys/mman.h>

namespace bt6::platform {

namespace {

std::atomic<std::size_t> mappedBytes{0};

/// The size of the system's large pages, in which a walk through a model's tensors costs far fewer address
/// translations.
constexpr std::size_t largePageBytes = std::size_t{2} << 20;

} // namespace

void* mapPages(std::size_t bytes) noexcept
{
    void* start = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        return nullptr;
    if (bytes >= largePageBytes)
        madvise(start, bytes, MADV_HUGEPAGE);
    mappedBytes += bytes;
    return start;
}

void unmapPages(void* start, std::size_t bytes) noexcept
{
    if (start == nullptr)
        return;
    munmap(start, bytes);
    mappedBytes -= bytes;
}

std::size_t mappedPageBytes() noexcept
{
    return mappedBytes;
}

} // namespace bt6::platform
