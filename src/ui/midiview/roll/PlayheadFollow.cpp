/*
 * Chooses the stretch of timeline that the roll shows as the playhead moves. followPlayhead first
 * brings the caller's FollowState up to date, which can arm the follower, and only then, when
 * armed, picks a window: one for the first report, a centred one for a playhead stopped out of
 * sight, or a paged one while playing. Time and position are stored even when the follower is not
 * armed, because the next report is measured against them. pageWithPlayhead works from its
 * arguments alone.
 */
#include "ui/midiview/roll/PlayheadFollow.h"

#include "ui/edit/view/ScrollWindows.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::midiview {
namespace {

constexpr double reentryShare = 0.925;

std::int64_t intoRange(std::int64_t position, const PlayheadReport& report) noexcept
{
    return report.rangeLast > report.rangeFirst ? std::clamp(position, report.rangeFirst, report.rangeLast - 1)
                                                : position;
}

Viewport withWindow(Viewport view, edit::ScrollWindow window) noexcept
{
    view.start = window.start;
    view.totalSamples = window.timelineLength;
    return view;
}

} // namespace

Viewport followPlayhead(FollowState& state, const Viewport& view, const PlayheadReport& report)
{
    const auto span = static_cast<std::int64_t>(view.widthPx * view.samplesPerPixel);
    const double rate = std::max(report.sampleRate, 1.0);
    const auto p = report.position;

    if (report.playing && !state.wasPlaying)
        state.armed = true;
    state.wasPlaying = report.playing;
    // A view that the user scrolled away is followed again once the playing head is in its last
    // 7.5 %: with a start of 0 and a span of 1000, that is 925 to 999.
    if (!state.armed && report.playing &&
        view.start + static_cast<std::int64_t>(reentryShare * static_cast<double>(span)) <= p &&
        p < view.start + span)
        state.armed = true;
    if (state.lastPosition >= 0) {
        const double expected =
            state.lastPosition + std::max((report.nowMs - state.lastTimeMs) * 0.001, 0.0) * rate;
        // A jump must be off from both the expected and the last position by over half a second.
        // The first test alone would take a stalled report for a jump, the second alone a long gap
        // in normal playback.
        if (std::abs(p - expected) > 0.5 * rate && std::abs(static_cast<double>(p - state.lastPosition)) > 0.5 * rate)
            state.armed = true;
    }
    state.lastTimeMs = report.nowMs;
    state.lastPosition = p;
    const bool first = !state.primed && view.widthPx > 0;
    state.primed = true;

    if (!state.armed)
        return view;
    const bool inView = view.start <= p && p < view.start + span;
    const auto total = view.totalSamples;
    if (first) {
        const auto at = report.playing ? p : intoRange(p, report);
        return withWindow(view, state.leftAlign ? edit::anchoredWindow(std::max<std::int64_t>(at, 0), span, total,
                                                                       report.grows)
                                                : edit::centredWindow(at, span, total, report.grows));
    }
    if (!report.playing) {
        if (inView) {
            state.lastPagedPosition = p;
            return view;
        }
        // A stopped playhead is brought into view once per position, so repeated reports of it
        // leave the view alone.
        if (p == state.lastPagedPosition || total <= 0)
            return view;
        state.lastPagedPosition = p;
        return withWindow(view, edit::centredWindow(intoRange(p, report), span, total, report.grows));
    }
    if (inView)
        return view;
    auto next = view;
    next.start = edit::followScrollStart(p, view.start, span, total);
    return next;
}

Viewport pageWithPlayhead(const Viewport& view, std::int64_t drawn, bool grows)
{
    auto total = view.totalSamples;
    const auto span = std::clamp<std::int64_t>(static_cast<std::int64_t>(view.widthPx * view.samplesPerPixel),
                                               std::min<std::int64_t>(total, 16), std::max<std::int64_t>(total, 0));
    const auto start = std::clamp<std::int64_t>(view.start, 0, std::max<std::int64_t>(total - span, 0));
    auto a = drawn - edit::followLead(span);
    // With a total of 10000, a span of 4000 and a at 7000, a growing timeline becomes 11000 long,
    // while a fixed one pins the start at 6000.
    if (a + span > total) {
        if (grows)
            total = a + span;
        else
            a = std::max<std::int64_t>(total - span, 0);
    }
    auto next = view;
    if (a > start) {
        next.start = std::clamp<std::int64_t>(a, 0, std::max<std::int64_t>(total - span, 0));
        next.totalSamples = total;
    }
    return next;
}

} // namespace bt6::ui::midiview
