#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace bt6::core {

/// A queue from one producing thread to one consuming thread that never waits or allocates.
/// All `Capacity` slots are usable and lie inside the object.
template <typename T, std::size_t Capacity>
class SpscRing {
public:
    static constexpr std::size_t capacity = Capacity;

    /// Producer. False, and the item is left alone, when the ring is full.
    template <typename U = T>
    bool push(U&& item) noexcept
    {
        T* slot = beginPush();
        if (!slot)
            return false;
        *slot = std::forward<U>(item);
        commitPush();
        return true;
    }

    /// Producer. The slot to fill in place, or null when the ring is full; `commitPush` hands it over.
    T* beginPush() noexcept
    {
        const auto at = written.load(std::memory_order_relaxed);
        return at - read.load(std::memory_order_acquire) < Capacity ? &slots[at % Capacity] : nullptr;
    }

    void commitPush() noexcept { advance(written); }

    /// Consumer. The oldest item, or null; it stays in place until `dropFront`.
    T* front() noexcept
    {
        const auto at = read.load(std::memory_order_relaxed);
        return at != written.load(std::memory_order_acquire) ? &slots[at % Capacity] : nullptr;
    }

    void dropFront() noexcept { advance(read); }

    /// Consumer.
    std::optional<T> pop() noexcept
    {
        T* oldest = front();
        if (!oldest)
            return std::nullopt;
        std::optional<T> item(std::move(*oldest));
        dropFront();
        return item;
    }

    /// Consumer. Hands `consume` what is queued now, oldest first, and returns how many items that was.
    template <typename Consume>
    std::size_t drain(Consume&& consume)
    {
        const auto count = size();
        for (std::size_t i = 0; i < count; ++i) {
            consume(slots[read.load(std::memory_order_relaxed) % Capacity]);
            dropFront();
        }
        return count;
    }

    /// Consumer.
    void clear() noexcept { read.store(written.load(std::memory_order_acquire), std::memory_order_release); }

    /// Either side; the other may change it at once.
    std::size_t size() const noexcept
    {
        const auto first = read.load(std::memory_order_acquire);
        return written.load(std::memory_order_acquire) - first;
    }

    bool empty() const noexcept { return size() == 0; }

private:
    static constexpr std::size_t cacheLineBytes = 64;

    static void advance(std::atomic<std::uint64_t>& counter) noexcept
    {
        counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    alignas(cacheLineBytes) std::atomic<std::uint64_t> written{0};
    alignas(cacheLineBytes) std::atomic<std::uint64_t> read{0};
    alignas(cacheLineBytes) std::array<T, Capacity> slots{};
};

} // namespace bt6::core
