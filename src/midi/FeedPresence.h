#pragma once

#include <cstdint>

namespace bt6::midi {

/// Whether the virtual MIDI output can be seen by other programs.
enum class FeedPresence : std::int32_t {
    Unknown = 0, ///< not opened yet
    Absent = 1,  ///< the system has no MIDI sequencer, or it refused the port
    Usable = 2,
};

} // namespace bt6::midi
