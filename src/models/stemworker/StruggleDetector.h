#pragma once

#include <cstdint>

namespace bt6::kitsense {

/// Tells a machine that cannot keep up from one that merely stumbled: it takes dropouts under full load in two
/// five-second windows close together.
class StruggleDetector {
public:
    /// Call when there were dropouts. True once, when the struggle is first established.
    bool noteDropouts(bool overloaded, std::int64_t nowMs) noexcept
    {
        if (nowMs - windowStartMs < windowMs)
            return false;
        windowStartMs = nowMs;
        if (!overloaded) {
            badWindows = 0;
            return false;
        }

        badWindows = nowMs - lastBadWindowMs <= longestGapMs ? badWindows + 1 : 1;
        lastBadWindowMs = nowMs;
        if (badWindows < 2 || struggling)
            return false;
        struggling = true;
        return true;
    }

private:
    static constexpr std::int64_t windowMs = 5000;
    static constexpr std::int64_t longestGapMs = 12000;

    std::int64_t windowStartMs = 0;
    std::int64_t lastBadWindowMs = 0;
    int badWindows = 0;
    bool struggling = false;
};

} // namespace bt6::kitsense
