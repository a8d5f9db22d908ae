#pragma once

#include "core/bytes/Crypto.h"
#include "platform/Pages.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace bt6::kitsense {

template <class T>
struct WipingAllocator {
    using value_type = T;

    WipingAllocator() = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U>&) noexcept
    {}

    T* allocate(std::size_t count) { return platform::PageAllocator<T>{}.allocate(count); }
    void deallocate(T* data, std::size_t count) noexcept
    {
        fmt::wipe(data, count * sizeof(T));
        platform::PageAllocator<T>{}.deallocate(data, count);
    }
    bool operator==(const WipingAllocator&) const = default;
};

/// Holds model data, keys or decrypted bytes: its memory is zeroed before it is released, and a large block goes back
/// to the system when it is freed.
template <class T>
using WipedVector = std::vector<T, WipingAllocator<T>>;

using WipedBytes = WipedVector<std::uint8_t>;

} // namespace bt6::kitsense
