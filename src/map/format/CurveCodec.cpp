#include "map/format/CurveCodec.h"

#include "core/Clock.h"
#include "core/bytes/ByteCursor.h"
#include "core/log/Log.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace bt6::state {
namespace {

using map::bandsPerColumn;

constexpr std::uint16_t packedTrace = 0x0601;
constexpr std::uint16_t badStreamTrace = 0x0605;
constexpr std::uint16_t badRecordTrace = 0x0606;

constexpr double fullPeak = 65535.0;
constexpr double fullByte = 255.0;

std::uint8_t shrinkPeak(std::uint16_t peak) noexcept
{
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
        budget.counts[i] = std::min(counts[i], (maxDecodedCurveBytes - budget.totalBytes) / bytesPerPoint(format));
        budget.totalBytes += budget.counts[i] * bytesPerPoint(format);
    }
    budget.truncated = budget.counts != counts;
    return budget;
}

fmt::Bytes deflate(fmt::ByteSpan bytes)
{
    juce::MemoryOutputStream stream;
    juce::GZIPCompressorOutputStream(stream).write(bytes.data(), bytes.size());
    const auto* data = static_cast<const std::uint8_t*>(stream.getData());
    return {data, data + stream.getDataSize()};
}

/// At most one byte more than the record announces, which is enough to tell that it lied.
fmt::Bytes inflate(const CurveRecord& record)
{
    fmt::Bytes bytes(std::min<std::uint64_t>(record.decodedSize, maxDecodedCurveBytes) + 1);
    juce::MemoryInputStream stream(record.data.data(), record.data.size(), false);
    const int obtained = juce::GZIPDecompressorInputStream(stream).read(bytes.data(), static_cast<int>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(std::max(obtained, 0)));
    return bytes;
}

std::optional<map::FeatureTrackRecord> unpackRecord(const CurveRecord& record)
{
    const auto bytes = record.compressed ? inflate(record) : record.data;
    if (record.compressed && bytes.size() != record.decodedSize) {
        log::trace(badStreamTrace, {record.kind, record.lane, bytes.size(), record.decodedSize});
        return std::nullopt;
    }
    map::FeatureTrackRecord track{record.kind == 0 ? map::MapKind::Track : map::MapKind::Kit, record.lane};
    if (!decodeHitRecords(bytes, record.pointCount, record.format, track.columns, track.bands)) {
        log::trace(badRecordTrace, {record.kind, record.lane, bytes.size(), record.pointCount, record.format});
        return std::nullopt;
    }
    return track;
}

} // namespace

CurveBudget planCurveBudget(const CurveCounts& counts) noexcept
{
    const auto whole = fitBudget(counts, CurveFormat::PointsWithSpectra);
    return whole.truncated ? fitBudget(counts, CurveFormat::Points) : whole;
}

fmt::Bytes encodeHitRecords(map::ColumnView points, std::span<const std::uint16_t> spectra, CurveFormat format)
{
    fmt::Bytes out;
    out.reserve(points.size() * bytesPerPoint(format));
    for (const auto& point : points) {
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
    if (!knownFormat || pointCount > bytes.size() || pointCount * bytesPerPoint(format) != bytes.size())
        return false;

    fmt::ByteCursor in(bytes);
    points.resize(pointCount);
    for (auto& point : points)
        point = {in.f32(), in.f32(), in.f32(), in.f32(), in.u16(), in.u8(), in.u8()};
    spectra.resize(in.remaining());
    std::ranges::transform(bytes.last(spectra.size()), spectra.begin(), expandPeak);
    return true;
}

const CurveSet& CurvePacker::pack(const map::FeatureTrackSet& trackSet, const map::FeatureTrackSet& kitSet,
                                  bool kitOnly, std::uint64_t generation, int sampleRate)
{
    const std::array sets{&trackSet, &kitSet};
    Key wanted{generation, sampleRate, {}};
    for (std::size_t i = kitOnly ? laneCount : 0; i < wanted.counts.size(); ++i)
        wanted.counts[i] = sets[i / laneCount]->columns[i % laneCount].size();
    if (key == wanted)
        return packed;

    const double startMs = core::monotonicMillis();
    const auto budget = planCurveBudget(wanted.counts);
    CurveSet set{.sampleRate = static_cast<std::uint32_t>(std::max(sampleRate, 0))};
    std::size_t storedBytes = 0;
    for (std::size_t i = 0; i < budget.counts.size(); ++i) {
        const auto count = budget.counts[i];
        if (count == 0)
            continue;
        const auto kind = static_cast<std::uint8_t>(i / laneCount), lane = static_cast<std::uint8_t>(i % laneCount);
        const auto bytes =
            encodeHitRecords(sets[kind]->columnView(lane).first(count), sets[kind]->bands[lane], budget.format);
        set.records.push_back(
            {kind, lane, count, budget.format, true, static_cast<std::uint32_t>(bytes.size()), deflate(bytes)});
        storedBytes += set.records.back().data.size();
    }

    if (!set.records.empty())
        log::trace(packedTrace, {storedBytes, budget.totalBytes, core::monotonicMillis() - startMs, set.records.size(),
                                 sampleRate, generation, budget.spectraDropped, budget.truncated});
    packed = std::move(set);
    key = wanted;
    return packed;
}

std::optional<std::vector<map::FeatureTrackRecord>> unpackCurveSet(const CurveSet& set, bool kitOnly)
{
    std::vector<map::FeatureTrackRecord> tracks;
    for (const auto& record : set.records) {
        if (kitOnly && record.kind == 0)
            continue;
        auto track = unpackRecord(record);
        if (!track)
            return std::nullopt;
        tracks.push_back(std::move(*track));
    }
    return tracks;
}

} // namespace bt6::state
