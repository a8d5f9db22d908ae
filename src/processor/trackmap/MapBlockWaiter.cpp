/*
 * Logs offline waits that gave up, by comparing running totals with those last reported.
 */
#include "processor/trackmap/MapBlockWaiter.h"

#include "core/log/Log.h"

#include <string>
#include <utility>

namespace bt6 {

void MapBlockWaiter::reportTimeouts()
{
    const auto seconds = std::to_string(static_cast<int>(offlineTimeoutMs / 1000.0));
    // Three timeouts since the last call give one line with the new total, and none give no line.
    // The exchange marks the total as reported even when it has not changed.
    if (const auto timeouts = counted.timeouts.load(); std::exchange(timeoutsReported, timeouts) != timeouts)
        log::write("An offline render went on without the hits that the map was still measuring: the map made no "
                   "progress for " + seconds + " s (" + std::to_string(timeouts) + " such waits so far).");
    if (const auto timeouts = counted.playbackEndTimeouts.load();
        std::exchange(playbackEndTimeoutsReported, timeouts) != timeouts)
        log::write("An offline render went on before the map had taken in the playback before it: no tick came for " +
                   seconds + " s (" + std::to_string(timeouts) + " such waits so far).");
}

} // namespace bt6
