#pragma once

#include <array>
#include <atomic>

namespace bt6::core {

/// Hands the latest value from one writer to one reader. Neither waits, and the reader never sees a torn value.
/// Several threads may share a side if they take turns under a lock of their own.
template <typename T>
class TripleBuffer {
public:
    TripleBuffer() = default;
    explicit TripleBuffer(const T& initial) : slots{initial, initial, initial} {}

    /// Writer.
    void publish(const T& value)
    {
        draft() = value;
        publishDraft();
    }

    /// Writer. The slot to fill in place; it holds some older value.
    T& draft() noexcept { return slots[back]; }

    void publishDraft() noexcept { back = middle.exchange(back | freshBit, std::memory_order_acq_rel) & indexMask; }

    /// Reader. Moves on to the newest value; false when nothing was published since the last call.
    bool refresh() noexcept
    {
        if (!(middle.load(std::memory_order_relaxed) & freshBit))
            return false;
        front = middle.exchange(front, std::memory_order_acq_rel) & indexMask;
        return true;
    }

    /// Reader. Stays valid and unchanged until the next `refresh` or `latest`.
    const T& current() const noexcept { return slots[front]; }

    /// Reader. Refreshes, then gives the current value.
    const T& latest() noexcept
    {
        refresh();
        return current();
    }

private:
    static constexpr unsigned indexMask = 3, freshBit = 4;

    std::array<T, 3> slots{};
    unsigned front = 0, back = 2;
    std::atomic<unsigned> middle{1};
};

} // namespace bt6::core
