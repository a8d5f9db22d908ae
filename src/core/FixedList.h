#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <span>

namespace bt6::core {

/// A list with room for `Capacity` items inside itself, for the audio thread. A full list refuses the newcomer.
template <typename T, std::size_t Capacity>
class FixedList {
public:
    using value_type = T;

    bool push(const T& item) noexcept { return insert(end(), item); }

    /// A place at the end, for the caller to fill in full, where a large item need not be built and then copied in.
    /// It holds whatever was last there. Null when the list is full.
    T* pushInPlace() noexcept { return full() ? nullptr : &items[count++]; }

    /// Makes room by dropping the first item.
    void pushDroppingOldest(const T& item) noexcept
    {
        if (full())
            erase(begin());
        push(item);
    }

    bool insert(const T* before, const T& item) noexcept
    {
        if (full())
            return false;
        T* const place = begin() + (before - begin());
        std::move_backward(place, end(), end() + 1);
        *place = item;
        ++count;
        return true;
    }

    /// Keeps a list sorted by `key`; the item goes behind its equals.
    template <typename Key>
    bool insertSorted(const T& item, Key key) noexcept
    {
        return insert(std::ranges::upper_bound(*this, std::invoke(key, item), {}, key), item);
    }

    void erase(const T* item) noexcept
    {
        T* const place = begin() + (item - begin());
        std::move(place + 1, end(), place);
        --count;
    }

    /// Asks `predicate` once for each item, in order, and lets it change those that stay. Returns how many went.
    template <typename Predicate>
    std::size_t eraseIf(Predicate predicate) noexcept
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (predicate(items[i]))
                continue;
            if (kept != i)
                items[kept] = std::move(items[i]);
            ++kept;
        }
        const auto erased = count - kept;
        count = kept;
        return erased;
    }

    void clear() noexcept { count = 0; }

    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    bool full() const noexcept { return count >= Capacity; }

    T* data() noexcept { return items.data(); }
    const T* data() const noexcept { return items.data(); }
    T* begin() noexcept { return data(); }
    const T* begin() const noexcept { return data(); }
    T* end() noexcept { return data() + count; }
    const T* end() const noexcept { return data() + count; }
    T& front() noexcept { return items.front(); }
    const T& front() const noexcept { return items.front(); }
    T& back() noexcept { return items[count - 1]; }
    const T& back() const noexcept { return items[count - 1]; }
    T& operator[](std::size_t index) noexcept { return items[index]; }
    const T& operator[](std::size_t index) const noexcept { return items[index]; }

private:
    std::array<T, Capacity> items{};
    std::size_t count = 0;
};

} // namespace bt6::core
