/*
 * Keeps a sliding window of hops in a fixed ring, with running sums beside it, so that a verdict
 * needs no rescan. Each hop enters the sums with sign +1 and leaves with -1, which keeps them in
 * step with the ring.
 */
#include "models/selftest/SlownessWindow.h"

#include <cmath>

namespace bt6::kitsense {

namespace {

constexpr double spanSeconds = 1.0;
constexpr double fullSpanSeconds = 0.999999999;
constexpr double graceSeconds = 2.0;
constexpr double graceThreshold = 1.15;
constexpr double unusableRatio = 1000.0;

} // namespace

void SlownessWindow::account(const Entry& entry, int sign) noexcept
{
    windowSeconds += sign * entry.durationSeconds;
    computeSeconds += sign * entry.ratio * entry.durationSeconds;
    overruns += entry.ratio >= 1.0 ? sign : 0;
}

void SlownessWindow::dropOldest() noexcept
{
    account(entries[start], -1);
    start = (start + 1) % entries.size();
    --count;
}

bool SlownessWindow::add(double ratio, double durationSeconds) noexcept
{
    if (!std::isfinite(durationSeconds) || durationSeconds <= 0.0)
        return false;

    if (count == entries.size())
        dropOldest();
    Entry& entry = entries[(start + count++) % entries.size()];
    // An unusable ratio counts as a heavy overrun, and the sums stay finite.
    entry = {std::isfinite(ratio) && ratio >= 0.0 ? ratio : unusableRatio, durationSeconds};
    account(entry, 1);
    totalSeconds += durationSeconds;
    // With hops of 0.4 s, three are kept (1.2 s); a fourth makes 1.6 s, and the oldest goes.
    while (count >= 2 && windowSeconds - entries[start].durationSeconds >= spanSeconds)
        dropOldest();

    const bool inGrace = totalSeconds < graceSeconds;
    if (strict && !inGrace && overruns > 1)
        return true;
    return windowSeconds >= fullSpanSeconds && computeSeconds / windowSeconds >= (inGrace ? graceThreshold : 1.0);
}

} // namespace bt6::kitsense
