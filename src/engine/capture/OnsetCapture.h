#pragma once

#include "dsp/detect/SlidingMedian.h"
#include "engine/capture/WindowCapture.h"

#include <optional>

namespace bt6::engine {

/// Captures a window at every peak of a lane's onset strength, whatever the threshold, so that the track can be
/// judged again with other settings and without being played. Audio thread.
class OnsetCapture {
public:
    /// The next column starts a new group.
    void reset() noexcept;

    void feed(std::int64_t column, float strength) noexcept;
    void publish(const WindowCapture& windows, int columnFrames, std::uint8_t lane, CaptureRings& rings) noexcept;

private:
    dsp::SlidingMedian picker;
    std::optional<std::int64_t> nextColumn;
    std::int64_t groupStart = 0;
    int groupId = 0;
    core::FixedList<std::int64_t, 8> peakColumns;
};

} // namespace bt6::engine
