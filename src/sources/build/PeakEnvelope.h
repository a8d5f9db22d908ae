#pragma once

#include "core/bytes/Bytes.h"

#include <limits>
#include <span>
#include <vector>

namespace bt6::sources {

/// Reduces audio to the row of (minimum, maximum) points that a set stores for drawing it.
class PeakEnvelope {
public:
    static constexpr float fullScale = 127.0f;

    PeakEnvelope(std::size_t pointCount, std::uint64_t frameCount) : points(pointCount), totalFrames(frameCount) {}

    /// The next frames, interleaved; no more in all than were announced.
    void add(std::span<const float> values, int channelCount);

    /// Two signed bytes for each point; zeros where no frame fell.
    fmt::Bytes row() const;

private:
    struct Point {
        float low = std::numeric_limits<float>::infinity();
        float high = -std::numeric_limits<float>::infinity();
    };

    std::vector<Point> points;
    std::uint64_t totalFrames;
    std::uint64_t framesAdded = 0;
};

} // namespace bt6::sources
