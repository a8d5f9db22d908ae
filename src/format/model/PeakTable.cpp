/*
 * Puts an 8-byte header in front of the waveform peaks and takes it off again. Both directions
 * apply the same two rules: the points per sample are nonzero, and the data is a whole number of
 * rows. How many samples the set has is not known here, so comparing the row count falls to
 * validateModel.
 */
#include "format/model/PeakTable.h"

#include "core/bytes/ByteCursor.h"
#include "format/Failure.h"

namespace bt6::fmt {
namespace {

constexpr std::uint32_t peakMagic = fourCc("PKV1");

} // namespace

Result<Bytes> encodePeak(std::uint16_t pointsPerSample, ByteSpan peaks)
{
    if (pointsPerSample == 0)
        return failure(ErrorCode::ModelInvalid, "PEAK points_per_sample must be nonzero");
    // One row in bytes: 512 points give 1024, so 2048 bytes of peaks pass as two rows and 1500
    // fail. Empty peaks pass as zero rows.
    const std::size_t stride = pointsPerSample * bytesPerPeakPoint;
    if (peaks.size() % stride != 0)
        return failure(ErrorCode::ModelInvalid, "PEAK data size ", peaks.size(),
                       " is not a multiple of the per-sample stride ", stride);
    Bytes payload;
    putU32LE(payload, peakMagic);
    putU16LE(payload, pointsPerSample);
    putU16LE(payload, 0);
    putBytes(payload, peaks);
    return payload;
}

Result<PeakTable> decodePeak(ByteSpan payload)
{
    ByteCursor in{payload};
    const std::uint32_t magic = in.u32();
    const std::uint16_t pointsPerSample = in.u16();
    const std::uint16_t reserved = in.u16();
    if (!in.ok())
        return failure(ErrorCode::ModelInvalid, "PEAK payload shorter than 8 bytes");
    if (magic != peakMagic)
        return failure(ErrorCode::ModelInvalid, "PEAK magic mismatch (want 'PKV1')");
    // A zero would make the stride 0 and the remainder below a division by zero.
    if (pointsPerSample == 0)
        return failure(ErrorCode::ModelInvalid, "PEAK points_per_sample is 0");
    if (reserved != 0)
        return failure(ErrorCode::ModelInvalid, "PEAK reserved field must be 0");

    const ByteSpan body = in.bytes(in.remaining());
    const std::size_t stride = pointsPerSample * bytesPerPeakPoint;
    if (body.size() % stride != 0)
        return failure(ErrorCode::ModelInvalid, "PEAK body ", body.size(),
                       " bytes is not a multiple of the per-sample stride ", stride);
    return PeakTable{pointsPerSample, Bytes(body.begin(), body.end())};
}

} // namespace bt6::fmt
