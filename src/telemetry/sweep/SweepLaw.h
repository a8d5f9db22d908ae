#pragma once

#include <cstdint>

/// The rules by which a sweep judges another session's marker. All times in ms. Pure.
namespace bt6::telem::law {

struct Window {
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;
};

enum Verdict : int { Alive = 0, AwaitingRecord = 1, Crashed = 2, Unclean = 3 };

/// A dead session's unchanged heartbeat, as the sweep first saw it.
struct Sighting {
    std::int64_t beatMs = 0;
    std::int64_t firstSeenMs = 0; ///< monotonic
};

/// Where the session's crash record must lie.
Window recordWindow(std::int64_t startMs, std::int64_t beatMs) noexcept;

int deadSessionVerdict(std::int64_t nowMs, std::int64_t beatMs, std::int64_t recordTimeMs, std::int64_t deadAfterMs,
                       std::int64_t recordWaitMs) noexcept;

bool uncleanConfirmed(const Sighting& sighting, std::int64_t beatMs, std::int64_t monotonicMs,
                      std::int64_t confirmationMs) noexcept;

/// Long enough, with a known start, and without the exit companion.
bool uncleanExitQualifies(bool exitExists, std::int64_t startMs, std::int64_t beatMs) noexcept;

/// An operating-system record of a standalone session with the crash client: only when the client has no dump of
/// the session and the record is younger than 47 hours.
bool osRecordUsable(bool sdkHasDump, std::int64_t recordTimeMs, std::int64_t nowMs) noexcept;

} // namespace bt6::telem::law
