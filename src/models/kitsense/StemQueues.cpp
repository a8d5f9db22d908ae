/*
 * Holds each stem's hits until `take` collects them, which empties the queue and drops hits that
 * are too old by either of two limits. `setHorizon` tells it how far playback has come; until then
 * no hit counts as late.
 */
#include "models/kitsense/StemQueues.h"

namespace bt6::kitsense {

namespace {

constexpr double staleSeconds = 0.3;
constexpr double maxLatenessSeconds = 0.02;

} // namespace

void StemQueues::configure(double sampleRate) noexcept
{
    staleWindow = std::llround(staleSeconds * sampleRate);
    maxLateness = std::llround(maxLatenessSeconds * sampleRate);
}

void StemQueues::clear() noexcept
{
    for (Queue& queue : queues)
        queue.clear();
    horizon.reset();
}

void StemQueues::pushEvent(int stem, const StemEvent& event) noexcept
{
    counters.queueOverflows += queues[stem].full();
    ++counters.eventsPushed;
    queues[stem].pushDroppingOldest(event);
}

std::span<const StemEvent> StemQueues::take(int stem, std::int64_t blockEnd) noexcept
{
    taken.clear();
    for (StemEvent event : queues[stem]) {
        const std::int64_t lateness = horizon ? *horizon - event.position : 0;
        if (lateness > maxLateness) {
            ++counters.lateDrops;
        } else if (blockEnd - event.position > staleWindow) {
            ++counters.staleDrops;
        } else {
            if (lateness > 0) {
                // At 48 kHz a hit 500 samples behind the horizon is moved up to it; beyond 960 it
                // has been dropped.
                event.position = *horizon;
                ++counters.lateClamps;
            }
            taken.push(event);
        }
    }
    queues[stem].clear();
    // The span views `taken`, so the next `take`, for whichever stem, overwrites it.
    return taken;
}

void StemQueues::setHorizon(std::int64_t position) noexcept
{
    horizon = position;
    ++counters.horizonUpdates;
}

} // namespace bt6::kitsense
