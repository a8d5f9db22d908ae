/*
 * Keeps timed readings of two running counters and divides their growth between the oldest and the
 * newest reading.
 */
#include "engine/status/LoadWindow.h"

namespace bt6::engine {
namespace {

constexpr double windowMs = 2000.0;
constexpr double shortestSpanSeconds = 1.5;

} // namespace

void LoadWindow::push(double nowMs, std::uint64_t work, std::uint64_t samples) noexcept
{
    if (!entries.empty()) {
        const Entry& newest = entries.back();
        // The ratio subtracts unsigned counts, which would wrap to huge values if a counter had
        // gone back.
        if (work < newest.work || samples < newest.samples || nowMs < newest.timeMs)
            entries.clear();
    }
    entries.pushDroppingOldest({nowMs, work, samples});
    // The oldest entry goes once the second is itself two seconds old, so the span still covers
    // the window: with entries at 0, 900 and 1800 ms, a push at 2900 drops the one at 0 and keeps
    // 900.
    while (entries.size() > 1 && nowMs - entries[1].timeMs >= windowMs)
        entries.erase(entries.begin());
}

double LoadWindow::ratio(double sampleRate) const noexcept
{
    if (entries.size() < 2)
        return -1.0;
    const auto samples = static_cast<double>(entries.back().samples - entries.front().samples);
    if (samples < shortestSpanSeconds * std::max(sampleRate, 1.0))
        return -1.0;
    return static_cast<double>(entries.back().work - entries.front().work) / samples;
}

} // namespace bt6::engine
