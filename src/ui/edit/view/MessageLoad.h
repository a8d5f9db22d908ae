#pragma once

#include <algorithm>

namespace bt6::ui::edit::logic {

/// How much of the message thread the editor's ticks and paints took since it was last taken, in milliseconds.
struct MessageLoad {
    int ticks = 0;
    double tickMs = 0.0;
    double longestTickMs = 0.0;
    int paints = 0;
    double paintMs = 0.0;
    double longestPaintMs = 0.0;

    void addTick(double ms) noexcept { add(ticks, tickMs, longestTickMs, ms); }
    void addPaint(double ms) noexcept { add(paints, paintMs, longestPaintMs, ms); }

private:
    static void add(int& count, double& sum, double& longest, double ms) noexcept
    {
        ++count;
        sum += std::max(ms, 0.0);
        longest = std::max(longest, ms);
    }
};

} // namespace bt6::ui::edit::logic
