/*
 * Keeps a scrollable, zoomable stretch of samples inside a timeline. Each new start goes through
 * scrollTo, which clamps it against the current span, so a new span or length must be stored
 * before scrolling.
 */
#include "ui/edit/detail/TimelineWindow.h"

#include "ui/edit/view/ScrollWindows.h"

namespace bt6::ui::edit::logic {

double TimelineWindow::allowedSpan(double span) const noexcept
{
    constexpr double shortestSpan = 16.0;
    // The timeline's length has the last word: with 10 samples the span is 10, not 16.
    return std::min(std::max(shortestSpan, span), static_cast<double>(timelineLength));
}

void TimelineWindow::setWidth(int width) noexcept
{
    pixels = std::max(width, 1);
}

void TimelineWindow::setTimeline(std::int64_t length, int sampleRate) noexcept
{
    timelineLength = std::max<std::int64_t>(length, 1);
    rate = sampleRate > 0 ? sampleRate : TimelineWindow().rate;
    visibleSpan = spanSet ? allowedSpan(visibleSpan) : static_cast<double>(timelineLength);
    scrollTo(firstSample);
}

void TimelineWindow::setView(double span, double start) noexcept
{
    visibleSpan = allowedSpan(span);
    spanSet = true;
    scrollTo(start);
}

void TimelineWindow::scrollTo(double start) noexcept
{
    firstSample = std::max(0.0, std::min(start, static_cast<double>(timelineLength) - visibleSpan));
}

void TimelineWindow::panBy(double pixelDistance) noexcept
{
    fitAll = false;
    scrollTo(sampleAt(pixelDistance));
}

void TimelineWindow::zoomAround(double x, double factor) noexcept
{
    const double span = allowedSpan(visibleSpan / factor);
    // The start moves by the share of the lost span that lies left of x. With 100 pixels, span
    // 1000, x 50 and factor 2 it moves by 250, and the sample 500 after the old start stays at x.
    zoomTo(span, firstSample + x * (visibleSpan - span) / pixels);
}

void TimelineWindow::zoomAt(double sample, double fraction, double factor) noexcept
{
    const double span = allowedSpan(visibleSpan / factor);
    zoomTo(span, sample - span * std::clamp(fraction, 0.0, 1.0));
}

void TimelineWindow::zoomTo(double span, double start) noexcept
{
    fitAll = span != visibleSpan && span == static_cast<double>(timelineLength);
    setView(span, start);
}

bool TimelineWindow::followTo(std::int64_t position) noexcept
{
    if (!spanSet)
        return false;

    const auto target = position - followLead(spanSamples());
    // The timeline has to grow first, or scrollTo would clamp the target back to the old end.
    if (target + spanSamples() > timelineLength)
        setTimeline(target + spanSamples(), rate);
    if (startSample() >= target)
        return false;
    scrollTo(static_cast<double>(target));
    return true;
}

} // namespace bt6::ui::edit::logic
