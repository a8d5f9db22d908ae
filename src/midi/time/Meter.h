#pragma once

#include <memory>
#include <span>
#include <vector>

namespace bt6::midi {

/// A numerator of 1..64 over a power of two up to 32.
bool isValidMeter(int numerator, int denominator) noexcept;

/// A time signature and the downbeat from which it holds.
struct MeterEntry {
    double positionPpq = 0.0;
    int numerator = 4;
    int denominator = 4;

    bool isValid() const noexcept;
    double barLength() const noexcept { return numerator * 4.0 / denominator; }

    bool hasMeterOf(const MeterEntry& other) const noexcept
    {
        return numerator == other.numerator && denominator == other.denominator;
    }

    /// How many whole bars lie between the entry and `ppq`; negative before it.
    double barsBefore(double ppq) const noexcept;

    double barStartAt(double ppq) const noexcept { return positionPpq + barsBefore(ppq) * barLength(); }

    bool isDownbeat(double ppq) const noexcept;

    /// `other` only repeats this entry: the same meter on the same grid of bars.
    bool implies(const MeterEntry& other) const noexcept { return hasMeterOf(other) && isDownbeat(other.positionPpq); }

    bool operator==(const MeterEntry&) const = default;
};

/// Of entries that are sorted and not empty, the one in force at `ppq`. The first also holds before its position.
std::size_t meterIndexAt(std::span<const MeterEntry> entries, double ppq) noexcept;

struct BarPosition {
    int bar = 1;
    double barStartPpq = 0.0;
    double barLengthQuarters = 4.0; ///< shorter when a change of meter cuts the bar
    int numerator = 4;
    int denominator = 4;
};

/// A song's time signatures with their bar numbers. Constant once built.
struct HostMeterTable {
    /// Drops invalid and redundant entries, and falls back to 4/4.
    static std::shared_ptr<const HostMeterTable> build(std::vector<MeterEntry> entries, double origin);

    BarPosition barAtPpq(double ppq) const noexcept;

    std::vector<MeterEntry> entries; ///< sorted, never empty
    std::vector<int> barNumbers;     ///< of the bar that starts at each entry
    double origin = 0.0;             ///< the downbeat of bar 1, and tick 0 of clip files
};

} // namespace bt6::midi
