#pragma once

#include "map/hits/FeatureTrackSet.h"
#include "state/records/CurveSet.h"

#include <optional>

// The feature tracks as they are saved: each lane's columns and fine peaks as one zlib stream.

namespace bt6::state {

/// For the track map's lanes, then the kit map's.
using CurveCounts = std::array<std::uint64_t, curveKindCount * laneCount>;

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

/// Packs the tracks for a save. Hosts ask for the state often, so it keeps the last result. One thread at a time.
class CurvePacker {
public:
    /// `generation` changes whenever the tracks do. With `kitOnly` the track map's are left out.
    const CurveSet& pack(const map::FeatureTrackSet& trackSet, const map::FeatureTrackSet& kitSet, bool kitOnly,
                         std::uint64_t generation, int sampleRate);

    /// The next `pack` starts afresh.
    void invalidate() noexcept { key.reset(); }

private:
    struct Key {
        std::uint64_t generation;
        int sampleRate;
        CurveCounts counts;

        bool operator==(const Key&) const = default;
    };

    std::optional<Key> key;
    CurveSet packed;
};

/// Nothing, and a line in the log, when any record is damaged. With `kitOnly` the track map's are skipped.
std::optional<std::vector<map::FeatureTrackRecord>> unpackCurveSet(const CurveSet& set, bool kitOnly);

} // namespace bt6::state
