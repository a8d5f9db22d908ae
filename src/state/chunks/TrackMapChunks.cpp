/*
 * Saves and restores the results of track analysis: an opaque map record, encoded curves, a pitch,
 * reference hits and an earlier fingerprint. Writers emit nothing when there is nothing to save.
 * Readers of the versioned chunks first ask whether the version is foreign, and if so report the
 * chunk as kept without touching the target. Damage then has two outcomes: map and curve chunks
 * are dropped and leave the target alone, while the other three reset their record to empty and
 * count as applied.
 */
#include "state/chunks/Chunks.h"

#include <bitset>

// Analysis can be done again, so damage to any of these chunks costs the chunk and never the session.
namespace bt6::state {
namespace {

constexpr std::uint32_t maxMapRecordBytes = 64 << 20;
constexpr std::int32_t lowestFingerprintRate = 8000, highestFingerprintRate = 768000;

std::optional<CurveRecord> readCurveRecord(PayloadReader& in)
{
    // Braces guarantee evaluation from left to right, so the reads follow the disk order.
    // Arguments in a plain function call would not.
    CurveRecord record{in.u8(), in.u8(), in.u64(), CurveFormat{in.u8()}};
    // Held as a byte so that values other than 0 and 1 can be refused below.
    const auto compressed = in.u8();
    record.compressed = compressed != 0;
    record.decodedSize = in.u32();
    record.data = in.copyOf(in.u32());

    const bool isKnown = record.kind < curveKindCount && core::isLane(record.lane) && compressed <= 1 &&
                         (record.format == CurveFormat::Points || record.format == CurveFormat::PointsWithSpectra);
    // Comparing the point count with the 32-bit decoded size first keeps the product from wrapping
    // in 64 bits. For example, 100 points need 2000 bytes as Points and 3600 with spectra. Data
    // that isn't compressed must have just that size, while the length of compressed data is not
    // compared.
    const bool sizesAgree = record.pointCount != 0 && record.pointCount <= record.decodedSize &&
                            record.decodedSize == record.pointCount * bytesPerPoint(record.format) &&
                            (record.compressed || record.data.size() == record.decodedSize);
    return in.ok() && isKnown && sizesAgree ? std::optional(std::move(record)) : std::nullopt;
}

// One bad record, a repeated kind and lane, or too large a decoded total rejects the whole set.
std::optional<CurveSet> readCurveSet(PayloadReader& in)
{
    CurveSet curves{in.u32()};
    std::bitset<curveKindCount * core::laneCount> seen;
    std::uint64_t decodedBytes = 0;
    for (int left = in.u8(); left > 0; --left) {
        auto record = readCurveRecord(in);
        if (!record)
            return std::nullopt;

        // This is a bitset proxy, not a bool, so the assignment further down marks the bit in the
        // set. The index is in range because the record's kind and lane were already checked.
        auto wasSeen = seen[record->kind * core::laneCount + record->lane];
        decodedBytes += record->decodedSize;
        if (wasSeen || decodedBytes > maxDecodedCurveBytes)
            return std::nullopt;
        wasSeen = true;
        curves.records.push_back(std::move(*record));
    }
    if (curves.sampleRate == 0 || !in.finish(curves.extension, CurveSet::knownMinor))
        return std::nullopt;
    return curves;
}

/// Lets one valid reference of each lane through.
class ReferenceFilter {
public:
    // Validity is tested first, which keeps the lane index in range and stops an invalid hit from
    // using up its lane. The exchange returns the old mark and sets it, so a second valid hit on a
    // lane is refused.
    bool accepts(const ReferenceHit& hit) { return hit.isValid() && !std::exchange(taken[hit.lane], true); }

private:
    core::PerLane<bool> taken{};
};

std::optional<ReferenceSet> readReferenceSet(PayloadReader& in)
{
    ReferenceSet set;
    ReferenceFilter filter;
    for (int left = in.u8(); left > 0; --left) {
        ReferenceHit hit{in.u8(), in.i64(), in.i32(), in.f32(), in.i32(), in.u8()};
        const auto length = in.u32();
        // Tested before the resize, so a damaged length can't ask for a huge allocation. The lower
        // limit is left to the filter's validity check.
        if (length > ReferenceHit::maxSpectrumLength)
            return std::nullopt;
        hit.spectrum.resize(length);
        for (auto& sample : hit.spectrum)
            sample = in.f32();
        // A refused hit costs the whole set here, whereas the writer merely leaves such hits out.
        if (!filter.accepts(hit))
            return std::nullopt;
        set.hits.push_back(std::move(hit));
    }
    return in.finish(set.extension) ? std::optional(std::move(set)) : std::nullopt;
}

bool isEarlierFingerprint(const EarlierFingerprintRecord& record) noexcept
{
    return record.sampleRate >= lowestFingerprintRate && record.sampleRate <= highestFingerprintRate &&
           record.blockFrames > 0 && record.origin >= 0 && !record.blocks.empty();
}

} // namespace

void writeMapRecordChunk(PayloadWriter& out, const fmt::Bytes& record)
{
    if (!record.empty())
        out.blob(record);
}

ChunkOutcome readMapRecordChunk(PayloadReader& in, fmt::Bytes& record)
{
    const auto length = in.u32();
    // The length must respect the fixed limit and also fit in what is left before anything is
    // copied.
    if (!in.ok() || length > maxMapRecordBytes || length > in.remaining())
        return ChunkOutcome::dropped();
    record = in.copyOf(length);
    return ChunkOutcome::applied();
}

void writeCurveChunk(PayloadWriter& out, const CurveSet& curves)
{
    if (curves.records.empty())
        return;
    // Never writes a lower minor version than the field list below stands for, and keeps a higher
    // one together with its tail.
    out.version(std::max(curves.extension.minorVersion, CurveSet::knownMinor));
    out.u32(curves.sampleRate);
    for (const auto& record : out.counted<std::uint8_t>(curves.records)) {
        out.u8(record.kind);
        out.u8(record.lane);
        out.u64(record.pointCount);
        out.u8(static_cast<std::uint8_t>(record.format));
        out.flag(record.compressed);
        out.u32(record.decodedSize);
        out.blob(record.data);
    }
    out.bytes(curves.extension.tail);
}

ChunkOutcome readCurveChunk(PayloadReader& in, CurveSet& curves)
{
    if (in.readVersionIsForeign())
        return ChunkOutcome::kept();

    // A chunk with an older minor version gives an empty set. That is still a filled optional, so
    // it passes the test below, replaces the old curves and counts as applied.
    auto read = in.ok() && in.minorVersion() < CurveSet::knownMinor ? CurveSet() : readCurveSet(in);
    if (!read)
        return ChunkOutcome::dropped();
    curves = std::move(*read);
    return ChunkOutcome::applied();
}

void writePitchChunk(PayloadWriter& out, const PitchRecord& pitch)
{
    if (!pitch.present)
        return;
    out.version(pitch.extension.minorVersion);
    out.f32(pitch.hz);
    out.bytes(pitch.extension.tail);
}

ChunkOutcome readPitchChunk(PayloadReader& in, PitchRecord& pitch)
{
    if (in.readVersionIsForeign())
        return ChunkOutcome::kept();

    pitch = PitchRecord::of(in.f32());
    // A pitch that is refused or badly ended is cleared, and the chunk still counts as applied.
    if (!pitch.present || !in.finish(pitch.extension))
        pitch = {};
    return ChunkOutcome::applied();
}

void writeReferenceChunk(PayloadWriter& out, const ReferenceSet& set)
{
    // Hits are filtered before any output, because the version must not be written when none
    // qualifies and the count comes ahead of the hits. The pointers refer into the caller's set
    // and are used only during this call.
    std::vector<const ReferenceHit*> hits;
    ReferenceFilter filter;
    for (const auto& hit : set.hits)
        if (filter.accepts(hit))
            hits.push_back(&hit);
    if (hits.empty())
        return;

    out.version(set.extension.minorVersion);
    for (const auto* hit : out.counted<std::uint8_t>(hits)) {
        out.u8(hit->lane);
        out.i64(hit->position);
        out.i32(hit->value);
        out.f32(hit->strength);
        out.i32(hit->analysisRate);
        out.u8(hit->mode);
        for (const float sample : out.counted<std::uint32_t>(hit->spectrum))
            out.f32(sample);
    }
    out.bytes(set.extension.tail);
}

ChunkOutcome readReferenceChunk(PayloadReader& in, ReferenceSet& set)
{
    if (in.readVersionIsForeign())
        return ChunkOutcome::kept();
    set = readReferenceSet(in).value_or(ReferenceSet());
    return ChunkOutcome::applied();
}

void writeEarlierFingerprintChunk(PayloadWriter& out, const EarlierFingerprintRecord& record)
{
    if (!record.present)
        return;
    out.version(record.extension.minorVersion);
    out.u32(record.mapChecksum);
    out.i32(record.sampleRate);
    out.u32(record.blockFrames);
    out.i64(record.origin);
    for (const auto signature : out.counted<std::uint32_t>(record.blocks))
        out.u32(signature);
    out.bytes(record.extension.tail);
}

// Without the record the map only hears other audio at its own rate again, so one that cannot be read is forgotten.
ChunkOutcome readEarlierFingerprintChunk(PayloadReader& in, EarlierFingerprintRecord& record)
{
    if (in.readVersionIsForeign())
        return ChunkOutcome::kept();

    record = {
        .present = true, .mapChecksum = in.u32(), .sampleRate = in.i32(), .blockFrames = in.u32(), .origin = in.i64()};
    const auto count = in.u32();
    // Dividing the remaining bytes avoids overflow in a multiplication: 10 bytes left allow at
    // most 2 signatures. With a larger count the blocks stay empty, and the check below then
    // clears the record.
    if (in.ok() && count <= in.remaining() / sizeof(std::uint32_t)) {
        record.blocks.resize(count);
        for (auto& signature : record.blocks)
            signature = in.u32();
    }
    if (!in.finish(record.extension) || !isEarlierFingerprint(record))
        record = {};
    return ChunkOutcome::applied();
}

} // namespace bt6::state
