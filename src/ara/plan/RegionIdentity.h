#pragma once

#include "ara/plan/RegionTimeline.h"
#include "engine/plan/SegmentTimes.h"
#include "map/kit/KitPasses.h"

#include <unordered_map>

namespace bt6::ara {

/// A number for what a region plays, never 0. An unstretched region keeps it when it is trimmed or split, and loses
/// it when it moves against its audio; any change of a stretched region changes it.
std::uint64_t regionFingerprint(const PlaybackRegion& region, bool unstretched) noexcept;

/// For every stretch of the timeline that some region covers, a number that changes when the regions heard there,
/// their audio or their alignment change. `fingerprints` is parallel to `regions`, 0 for a region without one.
std::vector<map::HostSpan> regionSignatureSegments(std::span<const RegionSpan> regions,
                                                   std::span<const std::uint64_t> fingerprints);

/// Small ids of playback regions for as long as they live, from 1; an id is never given twice.
struct RegionIdTable {
    std::unordered_map<ObjectId, std::int64_t> ids;
    std::int64_t counter = 0;
};

/// One id for each identity, 0 for `noObject`. The table keeps only these identities afterwards.
std::vector<std::int64_t> assignRegionIds(RegionIdTable& table, std::span<const ObjectId> identities);

/// How a region's timeline samples map to its source: source sample = offset + scale × timeline sample.
struct SourceMapping {
    std::int32_t sourceFingerprint = 0; ///< 0 when the region's source is not known
    std::int64_t regionId = 0;
    double offset = 0.0;
    double scale = 1.0;
};

/// Where each region heard plays which source positions. `mappings` is parallel to `regions`.
std::vector<engine::SourceSegment> sourcePositionSegments(std::span<const RegionSpan> regions,
                                                          std::span<const SourceMapping> mappings);

/// The source positions of a collected track, which the session follows to take edits along with moved audio.
std::vector<engine::SourceSegment> buildSourcePositionMap(const CollectedRegions& collected, double sessionRate,
                                                          RegionIdTable& table);

} // namespace bt6::ara
