#include "midi/time/TransportCapture.h"

#include "core/log/Trace.h"

#include <ranges>

namespace bt6 {

std::string formatTransportCapture(const TransportCapture& capture, std::string_view note)
{
    constexpr std::uint16_t traceCode = 0x0810;
    auto line = core::formatTraceLine(traceCode, {capture.stoppedPosition, capture.firstPosition, capture.startPosition,
                                                  capture.count, capture.stoppedEarly});

    for (const auto& entry : capture.entries | std::views::take(capture.count)) {
        core::appendStateValue(line, static_cast<double>(entry.elapsedMicros) * 0.001);
        core::appendStateValue(line, entry.position);
        core::appendStateValue(line, entry.playing ? entry.blockSize : -entry.blockSize);
    }
    if (!note.empty())
        line.append(" | ").append(note);
    return line;
}

} // namespace bt6
