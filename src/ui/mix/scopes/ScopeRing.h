#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace bt6::ui::mix {

/// The latest values of one trace. They are never negative, and what was never written reads as 0.
class ScopeRing {
public:
    static constexpr int capacity = 8192;

    void push(float value) noexcept;
    void clear() noexcept;

    /// Age 0 is the newest.
    float valueAged(int age) const noexcept;
    std::uint64_t written() const noexcept { return count; }
    /// Whether its last change has scrolled out of a window of `span` values.
    bool isStill(int span) const noexcept;

private:
    std::array<float, capacity> values{};
    std::uint64_t count = 0;
    std::uint64_t lastChangeAt = 0;
    bool changed = false;
};

/// One value for each pixel column of a view, left to right.
using Columns = std::vector<float>;

int columnCountFor(int widthPixels) noexcept;

/// The peaks of the newest `span` values; the newest is at the right.
Columns rawColumns(const ScopeRing&, int span, int widthPixels);
Columns smoothedColumns(const ScopeRing&, int span, int widthPixels);
void smoothColumns(Columns&) noexcept;

/// What an animated view last showed, so that it repaints only when that changes.
class ScopeSnapshot {
public:
    /// True when the view must repaint. `key` stands for whatever else it shows.
    bool update(std::span<const ScopeRing* const> rings, int span, bool active, std::uint64_t key = 0);

private:
    struct RingState {
        float newest = 0.0f;
        std::uint64_t scrolledTo = 0; ///< 0 while the ring is still, as scrolling then changes nothing.

        bool operator==(const RingState&) const = default;
    };

    struct Shown {
        bool valid = false, active = false;
        int span = 0;
        std::uint64_t key = 0;
        std::vector<RingState> rings;

        bool operator==(const Shown&) const = default;
    };

    Shown shown;
};

} // namespace bt6::ui::mix
