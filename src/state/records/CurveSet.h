#pragma once

#include "state/records/ChunkExtension.h"

namespace bt6::state {

enum class CurveFormat : std::uint8_t { Points = 0, PointsWithSpectra = 8 };

constexpr std::uint64_t bytesPerPoint(CurveFormat format) noexcept
{
    return format == CurveFormat::PointsWithSpectra ? 36 : 20;
}

inline constexpr int curveKindCount = 2;

/// The most that all curves of a state may take once decoded.
inline constexpr std::uint64_t maxDecodedCurveBytes = 48 << 20;

/// One lane's analysis curve, still encoded. A set has at most one for each kind and lane.
struct CurveRecord {
    std::uint8_t kind = 0;
    std::uint8_t lane = 0;
    std::uint64_t pointCount = 0;
    CurveFormat format = CurveFormat::Points;
    bool compressed = false; ///< `data` is a zlib stream.
    std::uint32_t decodedSize = 0;
    fmt::Bytes data;

    bool operator==(const CurveRecord&) const = default;
};

struct CurveSet {
    static constexpr std::uint16_t knownMinor = 2;

    std::uint32_t sampleRate = 0;
    std::vector<CurveRecord> records;
    ChunkExtension extension{knownMinor};

    bool operator==(const CurveSet&) const = default;
};

} // namespace bt6::state
