#pragma once

#include <atomic>
#include <cstdint>

namespace bt6::map {

/// Ajp6, the measure progress: what a job shares with the session while it runs. Any thread.
struct Ajp6 {
    std::atomic<std::int64_t> processed{0};
    std::int64_t total = 0;
    std::atomic<bool> cancel{false};      ///< stop; the results are of no use
    std::atomic<bool> finishEarly{false}; ///< stop; the rest is out of date, but the results hold
};

} // namespace bt6::map
