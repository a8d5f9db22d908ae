#pragma once

#include "ara/model/Document.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace bt6::ara {

/// One playback region of the bound track, placed on the session's timeline in samples at the session rate.
struct RegionSpan {
    /// In the source list collected with the regions.
    std::int32_t sourceIndex = -1;
    std::int64_t start = 0;
    /// Exclusive.
    std::int64_t end = 0;
    std::int64_t sourceStart = 0;
    /// Source rate over session rate.
    double rateRatio = 1.0;
    /// It plays its audio at the speed it was recorded.
    bool unstretched = true;
    /// Its own index in the collected list: where regions overlap, the larger one is heard.
    std::int64_t ordinal = 0;
};

/// The regions of a track with, in parallel, the playback regions that they stand for, and the document's active
/// sources, which `RegionSpan::sourceIndex` counts.
struct CollectedRegions {
    std::vector<RegionSpan> spans;
    std::vector<const PlaybackRegion*> regions;
    std::vector<const AudioSource*> sources;
};

/// Whether an instance covers a region.
using RegionFilter = std::function<bool(const PlaybackRegion&)>;

/// Message thread. Every collector of a track's regions walks the document this way, so their lists agree: active
/// sources in document order, their active modifications, then the regions that pass the filter.
CollectedRegions collectRegionSpans(const Document& document, double sessionRate, const RegionFilter& covers);

/// Whether a region plays its audio unchanged in length, to a millionth.
bool isUnstretched(const PlaybackRegion& region) noexcept;

/// A stretch of the timeline and the region heard there, or none.
struct TimelineSegment {
    std::int64_t start = 0;
    std::int64_t end = 0;
    const RegionSpan* region = nullptr;
};

/// Which region is heard at every position of [0, extent): ascending segments without holes, no two neighbours
/// with the same region. Empty when extent is not above 0.
std::vector<TimelineSegment> flattenRegions(std::span<const RegionSpan> regions, std::int64_t extent);

/// The largest end of a region that is not empty; 0 for none.
std::int64_t regionsExtent(std::span<const RegionSpan> regions) noexcept;

} // namespace bt6::ara
