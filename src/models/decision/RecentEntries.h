#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <ranges>

namespace bt6::kitsense {

/// The frame of something that has not happened yet.
inline constexpr std::int64_t neverFrame = -1'000'000;

/// The newest `Capacity` entries of a series.
template <class T, int Capacity>
class RecentEntries {
public:
    void push(const T& entry) noexcept { entries[count++ % Capacity] = entry; }
    int size() const noexcept { return static_cast<int>(std::min<std::int64_t>(count, Capacity)); }

    auto newestFirst() const noexcept
    {
        return std::views::iota(0, size()) |
               std::views::transform([this](int age) { return entries[(count - 1 - age) % Capacity]; });
    }

private:
    std::array<T, Capacity> entries{};
    std::int64_t count = 0;
};

/// Frame numbers in rising order.
template <int Capacity>
class RecentFrames : public RecentEntries<std::int64_t, Capacity> {
public:
    /// Both ends included.
    int countIn(std::int64_t first, std::int64_t last) const noexcept
    {
        int found = 0;
        for (const std::int64_t frame : this->newestFirst()) {
            if (frame < first)
                break;
            found += frame <= last;
        }
        return found;
    }

    /// In the `span` frames before `frame`.
    int countBefore(std::int64_t frame, int span) const noexcept { return countIn(frame - span, frame - 1); }

    std::int64_t newestUpTo(std::int64_t last) const noexcept
    {
        for (const std::int64_t frame : this->newestFirst())
            if (frame <= last)
                return frame;
        return neverFrame;
    }
};

} // namespace bt6::kitsense
