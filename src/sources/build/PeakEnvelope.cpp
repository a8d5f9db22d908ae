#include "sources/build/PeakEnvelope.h"

#include <algorithm>
#include <cmath>

namespace bt6::sources {

void PeakEnvelope::add(std::span<const float> values, int channelCount)
{
    const auto stride = static_cast<std::size_t>(channelCount);
    for (std::size_t at = 0; at < values.size(); at += stride) {
        Point& point = points[framesAdded++ * points.size() / totalFrames];
        for (const float value : values.subspan(at, stride)) {
            point.low = std::min(point.low, value);
            point.high = std::max(point.high, value);
        }
    }
}

fmt::Bytes PeakEnvelope::row() const
{
    fmt::Bytes bytes;
    for (const auto [low, high] : points)
        for (const float value : {low, high})
            fmt::putLE<std::int8_t>(
                bytes,
                low > high ? 0 : static_cast<std::int8_t>(std::lround(std::clamp(value * fullScale, -128.0f, 127.0f))));
    return bytes;
}

} // namespace bt6::sources
