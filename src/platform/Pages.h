#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

/// Memory for large buffers that come and go with a model: taken from the system in whole pages rather than from the
/// heap, so that freeing it gives it back at once. The heap keeps what is freed in the arena of the thread that
/// allocated it, and the threads that load and run models are started afresh at each preparation, so their freed
/// buffers would otherwise add up in arenas that nobody reuses.
namespace bt6::platform {

/// Blocks of at least this size go to the system directly; smaller ones stay on the heap, where they cost less.
inline constexpr std::size_t leastPagedBytes = std::size_t{64} << 10;

/// Zeroed, page-aligned memory of at least `bytes`; null on failure.
void* mapPages(std::size_t bytes) noexcept;

/// Gives back what `mapPages` returned for the same `bytes`.
void unmapPages(void* start, std::size_t bytes) noexcept;

/// The bytes the system holds in blocks that `mapPages` handed out and that were not yet given back.
/// A test seam: tests show that every mapping was given back.
std::size_t mappedPageBytes() noexcept;

/// Puts blocks of `leastPagedBytes` or more in pages of their own, and smaller ones on the heap.
template <class T>
struct PageAllocator {
    using value_type = T;

    PageAllocator() = default;
    template <class U>
    PageAllocator(const PageAllocator<U>&) noexcept
    {}

    T* allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = count * sizeof(T);
        if (bytes < leastPagedBytes)
            return std::allocator<T>{}.allocate(count);
        if (void* start = mapPages(bytes))
            return static_cast<T*>(start);
        throw std::bad_alloc();
    }

    void deallocate(T* data, std::size_t count) noexcept
    {
        if (count * sizeof(T) < leastPagedBytes)
            std::allocator<T>{}.deallocate(data, count);
        else
            unmapPages(data, count * sizeof(T));
    }

    bool operator==(const PageAllocator&) const = default;
};

/// A vector whose large storage lives in pages of its own.
template <class T>
using PagedVector = std::vector<T, PageAllocator<T>>;

} // namespace bt6::platform
