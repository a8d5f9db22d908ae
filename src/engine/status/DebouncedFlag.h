#pragma once

#include <algorithm>
#include <limits>

namespace bt6::engine {

/// A warning that comes on after one second of cause and goes off after two without.
class DebouncedFlag {
public:
    bool update(double nowMs, bool wanted) noexcept
    {
        differsSinceMs = std::min(differsSinceMs, nowMs);
        if (wanted == flag || nowMs - differsSinceMs >= (wanted ? raiseMs : clearMs)) {
            flag = wanted;
            differsSinceMs = never;
        }
        return flag;
    }

private:
    static constexpr double raiseMs = 1000.0;
    static constexpr double clearMs = 2000.0;
    static constexpr double never = std::numeric_limits<double>::infinity();

    bool flag = false;
    double differsSinceMs = never;
};

} // namespace bt6::engine
