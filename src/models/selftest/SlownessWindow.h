#pragma once

#include <array>
#include <cstddef>

namespace bt6::kitsense {

/// Says when the last second of hops was computed too slowly. A ratio is a hop's compute time over its duration.
class SlownessWindow {
public:
    /// When strict, two overruns in the window are already too slow.
    explicit SlownessWindow(bool beStrict = false) noexcept : strict(beStrict) {}

    /// True when too slow. The first two seconds are judged leniently.
    bool add(double ratio, double durationSeconds) noexcept;
    void reset() noexcept { *this = SlownessWindow(strict); }

private:
    struct Entry {
        double ratio = 0.0;
        double durationSeconds = 0.0;
    };

    void account(const Entry& entry, int sign) noexcept;
    void dropOldest() noexcept;

    bool strict;
    std::array<Entry, 512> entries;
    std::size_t start = 0;
    std::size_t count = 0;
    double windowSeconds = 0.0;
    double computeSeconds = 0.0;
    double totalSeconds = 0.0;
    int overruns = 0;
};

} // namespace bt6::kitsense
