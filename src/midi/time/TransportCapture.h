#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bt6 {

/// The first blocks after the host's transport started, kept for the diagnostic log. Positions are host samples.
struct TransportCapture {
    struct Entry {
        std::int64_t position = 0;
        std::int64_t elapsedMicros = 0; ///< since `startTime`
        int blockSize = 0;
        bool playing = false;
    };

    std::int64_t stoppedPosition = 0; ///< last seen while stopped
    std::int64_t firstPosition = 0;   ///< of the first playing block
    std::int64_t startPosition = 0;   ///< what the clock took as the start
    std::int64_t startTime = 0;       ///< monotonic microseconds
    int count = 0;
    bool complete = false;
    bool stoppedEarly = false;
    std::array<Entry, 24> entries{};
};

/// One trace line; a block that did not play has a negative size.
std::string formatTransportCapture(const TransportCapture& capture, std::string_view note = "?");

} // namespace bt6
