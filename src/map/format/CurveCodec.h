#pragma once

#include "map/hits/FeatureTrackSet.h"
#include "state/records/CurveSet.h"

#include <span>
#include <vector>

// The feature tracks as they are saved: each lane's columns and fine peaks as one zlib stream.

namespace bt6::state {

/// For the track map's lanes, then the kit map's.
using CurveCounts = std::array<std::uint64_t, curveKindCount * core::laneCount>;

/// What can be saved of the tracks within `maxDecodedCurveBytes`: the fine peaks go first, then the last columns.
struct CurveBudget {
    CurveFormat format = CurveFormat::PointsWithSpectra;
    bool spectraDropped = false;
    bool truncated = false;
    CurveCounts counts{};
    std::uint64_t totalBytes = 0;
};

CurveBudget planCurveBudget(const CurveCounts& counts) noexcept;

/// Fine peaks shrink to a byte each, on a square-root scale; those that are missing count as 0.
fmt::Bytes encodeHitRecords(map::ColumnView points, std::span<const std::uint16_t> spectra, CurveFormat format);

/// False unless `bytes` are exactly `pointCount` points of a known format.
bool decodeHitRecords(fmt::ByteSpan bytes, std::uint64_t pointCount, CurveFormat format,
                      std::vector<map::FeatureColumn>& points, std::vector<std::uint16_t>& spectra);

} // namespace bt6::state
