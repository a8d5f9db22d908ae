/*
 * Moves and zooms a window on an axis from 0 to 1, fixing the width first and then fitting the
 * ends to the axis.
 */
#include "ui/midiview/ranges/ValueWindow.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::midiview {

void ValueWindow::clamp() noexcept
{
    const double width = std::clamp(hi - lo, leastSpan, 1.0);
    lo = std::clamp(lo, 0.0, 1.0 - width);
    hi = lo + width;
}

void ValueWindow::zoomAround(double position, double factor) noexcept
{
    const double width = hi - lo;
    const double next = std::clamp(width / std::max(factor, 1e-6), leastSpan, 1.0);
    // The share of the window left of `position`, kept through the zoom: 0..1 by factor 2 around
    // 0.25 gives 0.125..0.625. At the axis ends the clamp below wins.
    const double r = std::clamp((position - lo) / width, 0.0, 1.0);
    lo = std::clamp(position - r * next, 0.0, 1.0 - next);
    hi = lo + next;
}

void ValueWindow::zoomTo(double closeness) noexcept
{
    const double width = std::clamp(1.0 / std::max(std::pow(8.0, closeness), 1.0), leastSpan, 1.0);
    const double middle = (lo + hi) / 2.0;
    lo = middle - width / 2.0;
    hi = lo + width;
    clamp();
}

void ValueWindow::moveLowTo(double low) noexcept
{
    const double width = hi - lo;
    lo = low;
    hi = lo + width;
    clamp();
}

void ValueWindow::moveHighTo(double high) noexcept
{
    const double width = hi - lo;
    hi = high;
    lo = hi - width;
    clamp();
}

} // namespace bt6::ui::midiview
