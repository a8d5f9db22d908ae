/*
 * Packs the feature tracks of the track map and the kit map into compressed records, and turns
 * such records back into tracks. Packing counts the columns of each lane, lets the budget decide
 * how many fit and in what format, then encodes and deflates lane by lane. The finished set stays
 * cached under a key of generation, sample rate and counts. Unpacking runs the other way and gives
 * up the whole set at the first damaged record.
 */
#include "map/format/CurvePacker.h"

#include "core/Clock.h"
#include "core/log/Log.h"

#include <juce_core/juce_core.h>

namespace bt6::map {
namespace {

using state::CurveFormat;
using state::CurveRecord;
using state::CurveSet;

constexpr std::uint16_t packedTrace = 0x0601;
constexpr std::uint16_t badStreamTrace = 0x0605;
constexpr std::uint16_t badRecordTrace = 0x0606;

fmt::Bytes deflate(fmt::ByteSpan bytes)
{
    juce::MemoryOutputStream stream;
    // The compressor is a temporary, so it is destroyed, and thereby flushed into `stream`, before
    // the next line reads the data. A named one would still hold back the end of the zlib stream
    // there.
    juce::GZIPCompressorOutputStream(stream).write(bytes.data(), bytes.size());
    const auto* data = static_cast<const std::uint8_t*>(stream.getData());
    return {data, data + stream.getDataSize()};
}

/// At most one byte more than the record announces, which is enough to tell that it lied.
fmt::Bytes inflate(const CurveRecord& record)
{
    // A record that announces 100 bytes gets room for 101. If its stream holds 150, the read
    // yields 101, which differs from 100. The cap bounds the allocation whatever the record says.
    fmt::Bytes bytes(std::min<std::uint64_t>(record.decodedSize, state::maxDecodedCurveBytes) + 1);
    juce::MemoryInputStream stream(record.data.data(), record.data.size(), false);
    const int obtained = juce::GZIPDecompressorInputStream(stream).read(bytes.data(), static_cast<int>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(std::max(obtained, 0)));
    return bytes;
}

std::optional<FeatureTrackRecord> unpackRecord(const CurveRecord& record)
{
    const auto bytes = record.compressed ? inflate(record) : record.data;
    if (record.compressed && bytes.size() != record.decodedSize) {
        log::trace(badStreamTrace, {record.kind, record.lane, bytes.size(), record.decodedSize});
        return std::nullopt;
    }
    FeatureTrackRecord track{record.kind == 0 ? MapKind::Track : MapKind::Kit, record.lane};
    if (!state::decodeHitRecords(bytes, record.pointCount, record.format, track.columns, track.bands)) {
        log::trace(badRecordTrace, {record.kind, record.lane, bytes.size(), record.pointCount, record.format});
        return std::nullopt;
    }
    return track;
}

} // namespace

const CurveSet& CurvePacker::pack(const FeatureTrackSet& trackSet, const FeatureTrackSet& kitSet, bool kitOnly,
                                  std::uint64_t generation, int sampleRate)
{
    const std::array sets{&trackSet, &kitSet};
    Key wanted{generation, sampleRate, {}};
    // The index runs over the track map's lanes, then the kit map's: `laneCount + 3` is lane 3 of
    // the kit. With `kitOnly` the first half stays 0 and the loop below skips it.
    for (std::size_t i = kitOnly ? core::laneCount : 0; i < wanted.counts.size(); ++i)
        wanted.counts[i] = sets[i / core::laneCount]->columns[i % core::laneCount].size();
    if (key == wanted)
        return packed;

    const double startMs = core::monotonicMillis();
    const auto budget = state::planCurveBudget(wanted.counts);
    CurveSet set{.sampleRate = static_cast<std::uint32_t>(std::max(sampleRate, 0))};
    std::size_t storedBytes = 0;
    for (std::size_t i = 0; i < budget.counts.size(); ++i) {
        const auto count = budget.counts[i];
        if (count == 0)
            continue;
        const auto kind = static_cast<std::uint8_t>(i / core::laneCount),
                   lane = static_cast<std::uint8_t>(i % core::laneCount);
        // `first` keeps the start of the lane, so a truncated budget costs the last columns.
        const auto bytes =
            state::encodeHitRecords(sets[kind]->columnView(lane).first(count), sets[kind]->bands[lane], budget.format);
        // The size stored is the one before deflating, which `unpackRecord` compares with what it
        // inflates.
        set.records.push_back(
            {kind, lane, count, budget.format, true, static_cast<std::uint32_t>(bytes.size()), deflate(bytes)});
        storedBytes += set.records.back().data.size();
    }

    if (!set.records.empty())
        log::trace(packedTrace, {storedBytes, budget.totalBytes, core::monotonicMillis() - startMs, set.records.size(),
                                 sampleRate, generation, budget.spectraDropped, budget.truncated});
    packed = std::move(set);
    // The key holds the counts asked for, not the budget's. With the latter, a truncated set would
    // never match and would be packed again on every call.
    key = wanted;
    return packed;
}

std::optional<std::vector<FeatureTrackRecord>> unpackCurveSet(const CurveSet& set, bool kitOnly)
{
    std::vector<FeatureTrackRecord> tracks;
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

} // namespace bt6::map
