#pragma once

#include <optional>

namespace bt6::engine {

/// A warning that comes on after one second of cause and goes off after two without.
class DebouncedFlag {
public:
    bool update(double nowMs, bool wanted) noexcept
    {
        if (wanted != flag && (!differsSinceMs || nowMs < *differsSinceMs))
            differsSinceMs = nowMs;
        if (wanted == flag || nowMs - *differsSinceMs >= (wanted ? raiseMs : clearMs)) {
            flag = wanted;
            differsSinceMs.reset();
        }
        return flag;
    }

private:
    static constexpr double raiseMs = 1000.0;
    static constexpr double clearMs = 2000.0;

    bool flag = false;
    std::optional<double> differsSinceMs;
};

} // namespace bt6::engine
