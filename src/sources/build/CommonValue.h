#pragma once

#include <cstdint>
#include <map>
#include <span>

namespace bt6::lib {

/// The most frequent value other than 0, the larger on a tie; 0 when there is none. It picks a set's sample rate.
inline std::uint64_t mostCommonValue(std::span<const std::uint64_t> values)
{
    std::map<std::uint64_t, int> counts;
    std::pair<int, std::uint64_t> best{0, 0};
    for (const std::uint64_t value : values)
        if (value != 0)
            best = std::max(best, {++counts[value], value});
    return best.second;
}

} // namespace bt6::lib
