/*
 * Works out which stretches around the play head are to be measured first, including the start of
 * a loop that playback will soon jump back to.
 */
#include "map/session/LiveWindows.h"

namespace bt6::map {

FocusWindows FocusWindows::around(Playhead playhead, int rate, int decimation) noexcept
{
    constexpr std::int64_t secondsAhead = 10;

    const auto window = windowFrames(decimation);
    const auto reach = secondsAhead * rate;
    // Keeps position + reach + window from passing `unknownLength`.
    const auto limited = [&](std::int64_t position) { return std::min(position, unknownLength - window - reach); };
    const auto startFor = [&](std::int64_t position) { return std::max(position, 2 * window) - 2 * window; };

    const auto position = limited(std::max<std::int64_t>(playhead.position, 0));
    FocusWindows focus{{startFor(position), position + reach + window}, {}};
    // With 48 kHz, a window of 1000 and a loop of 96000 to 480000, position 240000 gives 238000 to
    // 721000 ahead and 94000 to 481000 after the wrap.
    if (const Range loop = playhead.loop; !loop.empty() && position < loop.end && focus.ahead.end >= loop.end)
        focus.afterWrap = {startFor(loop.start), std::min(limited(loop.start) + reach, loop.end) + window};
    return focus;
}

} // namespace bt6::map
