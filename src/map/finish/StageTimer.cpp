/*
 * Measures a job's speed from marks: each adds the time since the previous one and its samples to
 * atomic totals, which other threads may read. A stage needs a begin before its first mark.
 */
#include "map/finish/StageTimer.h"

#include <algorithm>

namespace bt6::map::finish {
namespace {

constexpr double shortestMeasurementSeconds = 0.05;

double samplesPerSecond(std::int64_t samples, double seconds) noexcept
{
    return seconds >= shortestMeasurementSeconds && samples > 0 ? static_cast<double>(samples) / seconds : 0.0;
}

} // namespace

std::int64_t Fwk6::Counter::remaining() const noexcept
{
    return std::max<std::int64_t>(total - samples, 0);
}

double Fwk6::Counter::throughput() const noexcept
{
    return samplesPerSecond(samples, seconds);
}

double Fwk6::Counter::steadyThroughput() const noexcept
{
    // With 1000 samples in 0.5 s at the first mark and 9000 in 0.7 s now, this gives 8000 / 0.2 =
    // 40000.
    return firstSet ? samplesPerSecond(samples - firstSamples, seconds - firstSeconds) : 0.0;
}

void Fwk6::begin(Stage stage) noexcept
{
    (*this)[stage].lastMark = clock.nowMillis() / 1000.0;
}

void Fwk6::mark(Stage stage, std::int64_t count) noexcept
{
    Counter& counter = (*this)[stage];
    const double since = counter.lastMark;
    begin(stage);
    counter.seconds += std::max(0.0, counter.lastMark - since);
    counter.samples += std::max<std::int64_t>(count, 0);
    if (!counter.firstSet) {
        counter.firstSamples = counter.samples.load();
        counter.firstSeconds = counter.seconds.load();
        // Set last, so a reader that sees it also finds both values.
        counter.firstSet = true;
    }
}

} // namespace bt6::map::finish
