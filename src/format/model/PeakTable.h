#pragma once

#include "core/Result.h"
#include "core/bytes/Bytes.h"

namespace bt6::fmt {

/// A peak point is a signed 8-bit (minimum, maximum) pair.
constexpr std::size_t bytesPerPeakPoint = 2;

/// A waveform overview of every sample, one row for each entry of the sample table: the PEAK chunk.
struct PeakTable {
    std::uint16_t points_per_sample = 0;
    Bytes peaks;
};

Result<Bytes> encodePeak(std::uint16_t pointsPerSample, ByteSpan peaks);
Result<PeakTable> decodePeak(ByteSpan payload);

} // namespace bt6::fmt
