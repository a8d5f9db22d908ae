#pragma once

#include "map/hits/Hit.h"

#include <cstdint>

namespace bt6::map::finish {

/// A stretch of the track that can be analysed in one go.
struct FinishWindow {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::uint64_t key = 0; ///< changes whenever its audio does

    Range range() const noexcept { return {start, end}; }

    bool operator==(const FinishWindow&) const = default;
};

} // namespace bt6::map::finish
