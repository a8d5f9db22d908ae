#pragma once

namespace bt6::ui::midiview {

/// The stretch of the trigger-range graph's value axis in view, from `lo` to `hi` as fractions of the whole axis:
/// an eighth of it at the least (8x zoom), never past either end once clamped. Message thread.
struct ValueWindow {
    static constexpr double leastSpan = 0.125;

    double lo = 0.0, hi = 1.0;

    double span() const noexcept { return hi - lo; }
    bool zoomed() const noexcept { return hi - lo < 0.999; }
    void reset() noexcept
    {
        lo = 0.0;
        hi = 1.0;
    }

    /// Keeps the span within an eighth and the whole, and the window within the axis.
    void clamp() noexcept;
    /// Zooms in by `factor` (below 1 out), keeping `position` where it stands in the window.
    void zoomAround(double position, double factor) noexcept;
    /// A span of 8 to the power of -`closeness` (0 to 1) about the window's middle.
    void zoomTo(double closeness) noexcept;
    /// The same span from `low` up, clamped.
    void moveLowTo(double low) noexcept;
    /// The same span down from `high`, clamped.
    void moveHighTo(double high) noexcept;
};

} // namespace bt6::ui::midiview
