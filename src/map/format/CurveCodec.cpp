/*
 * Packs feature columns and their band spectra into little-endian bytes and reads them back. The
 * points come first and the spectra follow as one block, with each 16-bit peak reduced to a byte.
 * A budget made beforehand decides the format and how many points of each curve fit.
 */
#include "map/format/CurveCodec.h"

#include "core/bytes/ByteCursor.h"

#include <cmath>

namespace bt6::state {
namespace {

using map::bandsPerColumn;

constexpr double fullPeak = 65535.0;
constexpr double fullByte = 255.0;

std::uint8_t shrinkPeak(std::uint16_t peak) noexcept
{
    // The square root leaves quiet peaks more steps: 655 is stored as 25, where a linear scale
    // would give 3. It is read back as 630.
    return static_cast<std::uint8_t>(std::lround(std::sqrt(peak / fullPeak) * fullByte));
}

std::uint16_t expandPeak(std::uint8_t stored) noexcept
{
    const double root = stored / fullByte;
    return static_cast<std::uint16_t>(std::lround(root * root * fullPeak));
}

/// Cuts the counts, in order, to what fits in this format.
CurveBudget fitBudget(const CurveCounts& counts, CurveFormat format) noexcept
{
    CurveBudget budget{.format = format, .spectraDropped = format == CurveFormat::Points};
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // Earlier curves take their space first: with room for 100 points, counts of 60, 70 and 10
        // become 60, 40 and 0. The total never passes the maximum, so the subtraction cannot wrap.
        budget.counts[i] = std::min(counts[i], (maxDecodedCurveBytes - budget.totalBytes) / bytesPerPoint(format));
        budget.totalBytes += budget.counts[i] * bytesPerPoint(format);
    }
    budget.truncated = budget.counts != counts;
    return budget;
}

} // namespace

CurveBudget planCurveBudget(const CurveCounts& counts) noexcept
{
    const auto whole = fitBudget(counts, CurveFormat::PointsWithSpectra);
    // Spectra are given up before any point is. The smaller format may still be truncated.
    return whole.truncated ? fitBudget(counts, CurveFormat::Points) : whole;
}

fmt::Bytes encodeHitRecords(map::ColumnView points, std::span<const std::uint16_t> spectra, CurveFormat format)
{
    fmt::Bytes out;
    out.reserve(points.size() * bytesPerPoint(format));
    for (const auto& point : points) {
        // The field order and widths must match what decodeHitRecords reads.
        for (const float value : {point.novelty, point.level, point.rms, point.candidateValue})
            fmt::putF32LE(out, value);
        fmt::putU16LE(out, point.candidateDetail);
        fmt::putU8(out, point.candidateOffset);
        fmt::putU8(out, point.marks);
    }
    if (format == CurveFormat::PointsWithSpectra)
        for (std::size_t i = 0; i < points.size() * bandsPerColumn; ++i)
            fmt::putU8(out, i < spectra.size() ? shrinkPeak(spectra[i]) : std::uint8_t{0});
    return out;
}

bool decodeHitRecords(fmt::ByteSpan bytes, std::uint64_t pointCount, CurveFormat format,
                      std::vector<map::FeatureColumn>& points, std::vector<std::uint16_t>& spectra)
{
    const bool knownFormat = format == CurveFormat::Points || format == CurveFormat::PointsWithSpectra;
    // The count is compared with the byte size first, so that a huge one is refused before the
    // multiplication could wrap. On refusal both outputs stay untouched.
    if (!knownFormat || pointCount > bytes.size() || pointCount * bytesPerPoint(format) != bytes.size())
        return false;

    fmt::ByteCursor in(bytes);
    points.resize(pointCount);
    for (auto& point : points)
        point = {in.f32(), in.f32(), in.f32(), in.f32(), in.u16(), in.u8(), in.u8()};
    // Whatever the points left over is spectra, one byte for each band.
    spectra.resize(in.remaining());
    std::ranges::transform(bytes.last(spectra.size()), spectra.begin(), expandPeak);
    return true;
}

} // namespace bt6::state
