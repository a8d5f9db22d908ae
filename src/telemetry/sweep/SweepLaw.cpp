/*
 * Holds the sweep's time rules as pure functions: the caller passes in clock readings and limits,
 * and keeps the sightings itself.
 */
#include "telemetry/sweep/SweepLaw.h"

namespace bt6::telem::law {
namespace {

constexpr std::int64_t recordLeadMs = 60000;
constexpr std::int64_t recordLagMs = 600000;
constexpr std::int64_t recordLatenessMs = 1000;
constexpr std::int64_t shortestUncleanSessionMs = 60000;
constexpr std::int64_t oldestOsRecordMs = 169199999;

} // namespace

// One minute before the start to ten minutes after the beat: 1000000 and 2000000 give 940000 to
// 2600000.
Window recordWindow(std::int64_t startMs, std::int64_t beatMs) noexcept
{
    return {startMs - recordLeadMs, beatMs + recordLagMs};
}

int deadSessionVerdict(std::int64_t nowMs, std::int64_t beatMs, std::int64_t recordTimeMs, std::int64_t deadAfterMs,
                       std::int64_t recordWaitMs) noexcept
{
    if (nowMs - beatMs < deadAfterMs)
        return Alive;
    // A record may precede the last beat by one second: with beat 100000, 99000 still counts and
    // 98999 does not. Without a fitting record the session waits until recordWaitMs has passed.
    if (recordTimeMs <= 0 || beatMs <= 0 || recordTimeMs < beatMs - recordLatenessMs)
        return nowMs - beatMs < recordWaitMs ? AwaitingRecord : Unclean;
    return Crashed;
}

bool uncleanConfirmed(const Sighting& sighting, std::int64_t beatMs, std::int64_t monotonicMs,
                      std::int64_t confirmationMs) noexcept
{
    // beatMs > 0 keeps a fresh Sighting, whose beat is 0, from matching.
    return beatMs > 0 && beatMs == sighting.beatMs && monotonicMs - sighting.firstSeenMs >= confirmationMs;
}

bool uncleanExitQualifies(bool exitExists, std::int64_t startMs, std::int64_t beatMs) noexcept
{
    return !exitExists && startMs > 0 && beatMs - startMs >= shortestUncleanSessionMs;
}

bool osRecordUsable(bool sdkHasDump, std::int64_t recordTimeMs, std::int64_t nowMs) noexcept
{
    return !sdkHasDump && recordTimeMs > 0 && nowMs - recordTimeMs <= oldestOsRecordMs;
}

} // namespace bt6::telem::law
