/*
 * Each refresh goes through the frame clock to `step`. When that asks for a repaint, the request
 * time is kept until `timePaint` takes it and teaches the clock the delay, which shapes later
 * frame times.
 */
#include "ui/edit/playhead/FrameDriver.h"

namespace bt6::ui::edit {

FrameDriver::FrameDriver(juce::Component& shown, const core::Clock& time, std::function<bool(double)> stepFrame)
    : component(shown), clock(time), step(std::move(stepFrame))
{}

void FrameDriver::setRunning(bool shouldRun)
{
    running = shouldRun;
    if (!running)
        triggerAsyncUpdate(); // This may be the attachment's own callback.
    else if (!attachment)
        attachment.emplace(&component, std::function<void(double)>([this](double seconds) { onVblank(seconds); }));
}

void FrameDriver::handleAsyncUpdate()
{
    // Frames may have been switched on again since the update was posted; the attachment then
    // stays.
    if (!running)
        attachment.reset();
}

bool FrameDriver::isTicking() const noexcept
{
    constexpr double longestGapMs = 100.0;
    return isRunning() && lastCallbackMs && clock.nowMillis() - *lastCallbackMs < longestGapMs;
}

void FrameDriver::timePaint(const std::function<void()>& paint)
{
    const double startMs = clock.nowMillis();
    paint();

    // Taken even when stopped, so that an old request is not paired with a paint after a restart.
    const auto requestMs = std::exchange(repaintRequestMs, std::nullopt);
    if (!isRunning())
        return;
    stats.paint.add(clock.nowMillis() - startMs);
    if (requestMs) {
        stats.requestToPaint.add(startMs - *requestMs);
        frameClock.notePaintDelay(startMs - *requestMs);
    }
}

void FrameDriver::onVblank(double seconds)
{
    if (!running)
        return;
    if (!component.isShowing()) {
        // The hook runs while `isRunning` is still true.
        juce::NullCheckedInvocation::invoke(onHidden);
        return setRunning(false);
    }

    const double nowMs = lastCallbackMs.emplace(clock.nowMillis());
    const double frameMs = frameClock.update(seconds, nowMs);
    stats.lateness.add(frameClock.lateness());
    stats.lateFrames += frameClock.lateness() > frameClock.period() / 2.0;
    if (step(frameMs))
        noteRepaint(frameMs, nowMs);
    stats.callback.add(clock.nowMillis() - nowMs);
}

void FrameDriver::noteRepaint(double frameMs, double nowMs) noexcept
{
    if (const auto before = std::exchange(lastRepaintFrameMs, frameMs)) {
        // The clamp keeps the index within the three counters: at a period of 16, 33 ms later
        // counts as two and lands in index 1, and an unchanged frame time counts as one.
        const double periods = std::clamp(std::round((frameMs - *before) / frameClock.period()), 1.0, 3.0);
        ++stats.repaintsAfterPeriods[static_cast<std::size_t>(periods) - 1];
    }
    repaintRequestMs = nowMs;
}

} // namespace bt6::ui::edit
