#pragma once

#include <cstdint>

namespace bt6::map {

/// A change of sample rate in lowest terms. The default changes nothing.
struct RateRatio {
    int fromRate = 0;
    int toRate = 0;
    std::int64_t num = 1;
    std::int64_t den = 1;

    /// The default when either rate is not positive.
    static RateRatio between(int fromRate, int toRate) noexcept;

    /// The nearest position at the new rate, halves upwards. `unknownLength` stays what it is.
    std::int64_t rescale(std::int64_t position) const noexcept;

    bool operator==(const RateRatio&) const = default;
};

} // namespace bt6::map
