#pragma once

#include "engine/StereoSpan.h"
#include "engine/capture/CaptureRings.h"

namespace bt6::engine {

/// Draws a lane's overview in kit mode, from its stem as it is. Audio thread.
class ColumnSummary {
public:
    ColumnSummary(CaptureRings& out, std::uint8_t laneIndex) noexcept : rings(out), lane(laneIndex) {}

    void feed(ConstStereoSpan input, std::int64_t position, int framesPerColumn) noexcept;

    /// Hands over the column that has been begun.
    void finishColumn() noexcept;

private:
    CaptureRings& rings;
    std::uint8_t lane;
    int columnFrames = dsp::hopLength;
    std::int64_t column = -1;
    float energy = 0.0f;
    std::array<float, std::tuple_size_v<map::FinePeaks>> peaks{};
};

} // namespace bt6::engine
