#pragma once

#include <cmath>
#include <cstdint>

namespace bt6::ui::edit::logic {

/// The stretch of a timeline that a view of some width shows. It always lies inside the timeline and is at least
/// sixteen samples long, where the timeline is.
class TimelineWindow {
public:
    std::int64_t length() const noexcept { return timelineLength; }
    int sampleRate() const noexcept { return rate; }
    int width() const noexcept { return pixels; }
    double span() const noexcept { return visibleSpan; }
    double start() const noexcept { return firstSample; }
    double end() const noexcept { return firstSample + visibleSpan; }

    std::int64_t startSample() const noexcept { return std::llround(firstSample); }
    std::int64_t spanSamples() const noexcept { return static_cast<std::int64_t>(visibleSpan); }

    /// Until a span is chosen the window shows the whole timeline, however that grows.
    bool hasChosenSpan() const noexcept { return spanSet; }

    /// The last zoom went out to the whole timeline.
    bool fitsAll() const noexcept { return fitAll; }

    /// Samples per pixel.
    double spp() const noexcept { return visibleSpan / pixels; }
    double zoom() const noexcept { return static_cast<double>(timelineLength) / visibleSpan; }
    double xOf(std::int64_t position) const noexcept { return (static_cast<double>(position) - firstSample) / spp(); }
    double sampleAt(double x) const noexcept { return firstSample + x * spp(); }
    bool showsX(double x) const noexcept { return x >= 0.0 && x <= pixels; }

    /// The nearest span that the timeline allows.
    double allowedSpan(double span) const noexcept;

    void setWidth(int width) noexcept;
    void setTimeline(std::int64_t length, int sampleRate) noexcept;
    void setView(double span, double start) noexcept;
    void scrollTo(double start) noexcept;
    void panBy(double pixelDistance) noexcept;

    /// Zooms in by `factor`, keeping what lies at `x` in place.
    void zoomAround(double x, double factor) noexcept;

    /// Zooms in by `factor` and puts `sample` at that fraction of the width.
    void zoomAt(double sample, double fraction, double factor) noexcept;

    /// Scrolls forward, never back, so that the position rides near the right edge; the timeline grows to make room.
    /// True when the window moved.
    bool followTo(std::int64_t position) noexcept;

    bool operator==(const TimelineWindow&) const = default;

private:
    void zoomTo(double span, double start) noexcept;

    std::int64_t timelineLength = 1;
    int rate = 44100;
    int pixels = 1;
    double visibleSpan = 1.0;
    double firstSample = 0.0;
    bool spanSet = false;
    bool fitAll = false;
};

} // namespace bt6::ui::edit::logic
