/*
 * Turns the playhead of each tick into a window to move to, or into nothing. Following, once
 * engaged, stays on here until a caller clears it in the public state. While following, the
 * playhead is framed once as soon as a span has been chosen, and after that the view moves when
 * the playhead has left it. Each tick is kept for comparison with the next, which is how starts
 * and jumps are noticed.
 */
#include "ui/edit/timeline/PlayheadFollower.h"

#include <utility>

namespace bt6::ui::edit {
namespace {

constexpr double engageShare = 0.925;
constexpr double jumpSeconds = 0.5;
constexpr std::uint16_t firstFrameTrace = 2071, windowTrace = 2072;

core::Range samplesOf(const logic::TimelineWindow& window) noexcept
{
    return {window.startSample(), window.startSample() + window.spanSamples()};
}

} // namespace

std::optional<ScrollWindow> PlayheadFollower::update(const Tick& tick, const logic::TimelineWindow& window)
{
    // The check compares with the previous tick, so it has to run before lastTick is overwritten.
    state.following = state.following || engages(tick, window);
    state.lastTick = tick;
    // The first framing stays open until a span has been chosen, and is then used up even if the
    // view is not following.
    const bool framesNow = window.hasChosenSpan() && !std::exchange(state.framed, true);
    if (!state.following)
        return std::nullopt;

    const auto target = framesNow ? firstFrame(tick, window) : keepInSight(tick, window);
    if (!target || target == ScrollWindow{window.startSample(), window.length()})
        return std::nullopt;
    hooks.trace(windowTrace, {tick.playing, tick.playhead, samplesOf(window).contains(tick.playhead), window.start(),
                              target->start, window.span(), window.zoom(), window.length(), target->timelineLength});
    return target;
}

void PlayheadFollower::shiftBack(std::int64_t samples) noexcept
{
    // Without this, a shift of 48000 samples at 48 kHz would look like a jump of one second and
    // engage following.
    if (state.lastTick)
        state.lastTick->playhead = std::max<std::int64_t>(state.lastTick->playhead - samples, 0);
}

/// When playback starts, when the playhead nears the right edge, and when it jumps.
bool PlayheadFollower::engages(const Tick& tick, const logic::TimelineWindow& window) const noexcept
{
    const auto& last = state.lastTick;
    // The last 7.5 % of the window: with start 0 and span 1000, samples 925 to 999.
    const core::Range rightEdge{window.startSample() + static_cast<std::int64_t>(engageShare * window.span()),
                                samplesOf(window).end};
    if (tick.playing && (!last || !last->playing || rightEdge.contains(tick.playhead)))
        return true;
    if (!last)
        return false;

    // Standing still and playing on both count as no jump. Moving 2 s in 2 s gives min(2, 0) = 0,
    // while moving 10 s in 0.02 s gives 9.98 and engages.
    const double movedSeconds = static_cast<double>(tick.playhead - last->playhead) / window.sampleRate();
    const double elapsedSeconds = std::max(0.0, tick.seconds - last->seconds);
    return std::min(std::abs(movedSeconds), std::abs(movedSeconds - elapsedSeconds)) > jumpSeconds;
}

ScrollWindow PlayheadFollower::firstFrame(const Tick& tick, const logic::TimelineWindow& window) const
{
    const auto width = window.spanSamples(), anchor = anchorOf(tick);
    const auto frame = tick.live ? anchoredWindow(tick.playhead - followLead(width), width, window.length(), tick.openEnded)
                                 : centredWindow(anchor, width, window.length(), tick.openEnded);
    hooks.trace(firstFrameTrace, {tick.playing, tick.playhead, anchor, window.start(), frame.start, window.span(),
                                  window.length(), frame.timelineLength});
    return frame;
}

std::optional<ScrollWindow> PlayheadFollower::keepInSight(const Tick& tick, const logic::TimelineWindow& window)
{
    // The exchange runs only while stopped, and records the position even when it is in sight. A
    // resting playhead is thus brought into view once, and the user can then scroll away from it.
    const bool alreadyCentred = !tick.playing && std::exchange(state.lastCentredAt, tick.playhead) == tick.playhead;
    if (samplesOf(window).contains(tick.playhead) || alreadyCentred)
        return std::nullopt;
    if (!tick.playing)
        return window.length() > 0 ? std::optional(centredWindow(anchorOf(tick), window.spanSamples(), window.length(), tick.openEnded))
                                   : std::nullopt;
    return ScrollWindow{followScrollStart(tick.playhead, window.startSample(), window.spanSamples(), window.length()),
                        window.length()};
}

std::int64_t PlayheadFollower::anchorOf(const Tick& tick) const
{
    // While playing, the playhead itself is the anchor. Stopped at 9000 with audio from 1000 to
    // 5000, the anchor is 4999, the last sample that has audio.
    const auto content = tick.playing ? core::Range() : hooks.contentExtent();
    return content.empty() ? tick.playhead : std::clamp(tick.playhead, content.start, content.end - 1);
}

} // namespace bt6::ui::edit
