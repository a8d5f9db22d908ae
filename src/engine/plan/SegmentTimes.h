#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace bt6::engine {

/// A stretch of the track that plays part of a source: frame `p` of the track is source time `p * scale + offset`.
struct SourceSegment {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::uint32_t sourceId = 0; ///< 0 for none
    std::uint64_t key = 0;      ///< tells apart the segments of one source; 0 for none
    double offset = 0.0;
    double scale = 0.0;

    bool operator==(const SourceSegment&) const = default;
};

/// Finds where on the track a moment of a source is played. The segments must outlive it.
class SegmentTimes {
public:
    struct Match {
        const SourceSegment* keyed = nullptr;   ///< the first that has the wanted key
        std::int64_t position = 0;              ///< where `keyed` plays the moment
        const SourceSegment* inPlace = nullptr; ///< the first that plays it at the wanted position
    };

    static SegmentTimes fromSegments(std::span<const SourceSegment> segments);

    Match find(std::uint32_t sourceId, double sourceTime, std::uint64_t wantedKey,
               std::int64_t wantedPosition) const noexcept;

private:
    struct Interval {
        std::uint32_t sourceId;
        double firstTime;
        double lastTime;
        double furthestTime; ///< the largest `lastTime` of the source up to here, which ends a backward search
        const SourceSegment* segment;
    };

    std::vector<Interval> intervals;
};

} // namespace bt6::engine
