/*
 * Keeps the last measured speed for each kind, stage and rate behind one mutex, and turns the
 * samples a timer has left into seconds.
 */
#include "map/finish/ThroughputRegistry.h"

#include <algorithm>

namespace bt6::map {

ThroughputRegistry& ThroughputRegistry::instance()
{
    static ThroughputRegistry registry;
    return registry;
}

void ThroughputRegistry::publish(int kind, int rate, const finish::Fwk6& timer)
{
    const std::scoped_lock lock(mutex);
    // A stage too short to measure reports 0 and leaves the earlier speed in place.
    for (const auto stage : finish::stages)
        if (const double speed = timer[stage].throughput(); speed > 0.0)
            speeds[{kind, stage, rate}] = speed;
}

double ThroughputRegistry::lookup(int kind, finish::Stage stage, int rate) const
{
    const std::scoped_lock lock(mutex);
    const auto found = speeds.find({kind, stage, rate});
    return found != speeds.end() ? found->second : 0.0;
}

std::optional<double> ThroughputRegistry::secondsLeft(int kind, finish::Stage stage, int rate,
                                                      const finish::Fwk6& timer) const
{
    const auto remaining = timer[stage].remaining();
    if (remaining == 0)
        return 0.0;
    // With 96000 samples left, 24000 per second measured and 48000 remembered, the answer is 2 s.
    // A job without a steady speed yet relies on the remembered one.
    const double speed = std::max(timer[stage].steadyThroughput(), lookup(kind, stage, rate));
    return speed > 0.0 ? std::optional(static_cast<double>(remaining) / speed) : std::nullopt;
}

} // namespace bt6::map
