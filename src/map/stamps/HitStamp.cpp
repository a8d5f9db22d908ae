/*
 * Packs a track's hit stamps into bytes, reads them back, and tells by a hash whether a stamp
 * still fits its feature columns. A payload is a header with the rate settings, then a block for
 * each filled lane, in which a column is stored as the step from the stamp before. Writer and
 * reader must agree byte for byte. The reader fills a set of its own and hands it over once the
 * whole payload has passed.
 */
#include "map/stamps/HitStamp.h"

#include "core/bytes/ByteCursor.h"
#include "dsp/detect/OnsetSearch.h"
#include "map/rate/MapConversion.h"

#include <cmath>

namespace bt6::map {
namespace {

constexpr std::uint8_t payloadFormat = 1;
constexpr std::uint32_t lowestRate = 8000;
constexpr std::uint32_t highestRate = 768000;
constexpr std::uint64_t lastColumn = std::uint64_t{1} << 40;
// One byte for the shortest column step, two for the onset index, four each for level and hash,
// one for the context.
constexpr std::size_t smallestStampBytes = 12;

constexpr std::uint8_t moreGroups = 0x80;
constexpr int groupBits = 7;

// Writes seven bits at a time, lowest first, with the top bit set while more bytes follow: 300
// becomes 0xAC, 0x02.
void putGroups(fmt::Bytes& out, std::uint64_t value)
{
    for (; value >= moreGroups; value >>= groupBits)
        fmt::putU8(out, static_cast<std::uint8_t>(value) | moreGroups);
    fmt::putU8(out, static_cast<std::uint8_t>(value));
}

/// None beyond `lastColumn`.
std::optional<std::uint64_t> readColumnStep(fmt::ByteCursor& in) noexcept
{
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += groupBits) {
        const std::uint8_t byte = in.u8();
        const std::uint64_t group = byte & ~moreGroups;
        // Tested before the shift, so that no high bits get lost. From shift 42 on the limit is 0,
        // and only empty groups pass.
        if (group > lastColumn >> shift)
            return std::nullopt;
        value |= group << shift;
        if ((byte & moreGroups) == 0)
            return value;
    }
    return std::nullopt;
}

bool isPlausible(const HitStamp& stamp) noexcept
{
    return stamp.onsetIndex >= dsp::onsetSearchHead && stamp.onsetIndex <= dsp::captureLength - dsp::onsetSearchTail &&
           std::isfinite(stamp.level) && stamp.level >= 0.0f;
}

bool readLaneBlock(fmt::ByteCursor& in, StampSet& stamps)
{
    const int lane = in.u8();
    const std::size_t count = in.u32();
    // The lane is checked before it serves as an index. The count is held against the bytes left,
    // so a damaged one cannot make the list grow far beyond the payload.
    if (!core::isLane(lane) || !stamps.lanes[lane].empty() || count == 0 ||
        count > StampSet::capacity - stamps.size() || count > in.remaining() / smallestStampBytes)
        return false;

    std::uint64_t column = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto step = readColumnStep(in);
        // The first step may be 0, for column 0; a later 0 would repeat a column. Columns thus
        // ascend strictly, as the binary searches in a lane require.
        if (!step || (i > 0 && *step == 0) || (column += *step) > lastColumn)
            return false;
        HitStamp& stamp = stamps.lanes[lane].emplace_back();
        stamp.column = static_cast<std::int64_t>(column);
        stamp.onsetIndex = in.u16();
        stamp.level = in.f32();
        stamp.hash = in.u32();
        stamp.context = in.u8();
        if (!isPlausible(stamp))
            return false;
    }
    return true;
}

} // namespace

// FNV-1a over 32-bit words instead of bytes. Column 10 with context 3 covers columns 7 to 12.
std::uint32_t columnContextHash(ColumnView columns, std::int64_t column, int context) noexcept
{
    constexpr std::uint32_t offsetBasis = 0x811c9dc5;
    constexpr std::uint32_t prime = 16777619;
    constexpr int columnsAfter = 2;

    std::uint32_t hash = offsetBasis;
    for (auto index = std::max<std::int64_t>(0, column - context); index <= column + columnsAfter; ++index) {
        // Columns past the end count as default ones, so a stamp near the end stops matching once
        // different columns are added there.
        const auto features = index < std::ssize(columns) ? columns[static_cast<std::size_t>(index)] : FeatureColumn{};
        for (const float word : {features.novelty, features.level})
            hash = (hash ^ std::bit_cast<std::uint32_t>(word)) * prime;
    }
    return hash;
}

bool HitStamp::matches(ColumnView columns) const noexcept
{
    return columnContextHash(columns, column, context) == hash;
}

std::size_t StampSet::size() const noexcept
{
    std::size_t total = 0;
    for (const auto& lane : lanes)
        total += lane.size();
    return total;
}

fmt::Bytes writeStampPayload(const StampSet& stamps)
{
    fmt::Bytes out{payloadFormat, 0, 0, 0};
    fmt::putI32LE(out, stamps.madeAt.rate);
    fmt::putU8(out, static_cast<std::uint8_t>(stamps.madeAt.decimation));
    fmt::putU8(out, stamps.madeAt.refineAtSessionRate);
    const auto filledLanes = std::ranges::count_if(stamps.lanes, [](const auto& lane) { return !lane.empty(); });
    fmt::putU8(out, static_cast<std::uint8_t>(filledLanes));

    for (std::uint8_t lane = 0; lane < core::laneCount; ++lane) {
        if (stamps.lanes[lane].empty())
            continue;
        fmt::putU8(out, lane);
        fmt::putU32LE(out, static_cast<std::uint32_t>(stamps.lanes[lane].size()));
        std::int64_t previous = 0;
        for (const HitStamp& stamp : stamps.lanes[lane]) {
            // Relies on ascending columns; a descending pair would wrap to a huge step, which the
            // reader refuses.
            putGroups(out, static_cast<std::uint64_t>(stamp.column - previous));
            previous = stamp.column;
            fmt::putU16LE(out, stamp.onsetIndex);
            fmt::putF32LE(out, stamp.level);
            fmt::putU32LE(out, stamp.hash);
            fmt::putU8(out, stamp.context);
        }
    }
    return out;
}

StampRestore readStampPayload(fmt::ByteSpan payload, StampSet& stamps)
{
    fmt::ByteCursor in(payload);
    if (in.u16() != payloadFormat)
        return in.ok() ? StampRestore::UnknownFormat : StampRestore::Malformed;

    const bool extended = in.u16() != 0;
    const auto rate = in.u32();
    const int decimation = in.u8();
    const int flag = in.u8();
    const int laneBlocks = in.u8();
    if (rate < lowestRate || rate > highestRate || decimation != decimationFor(static_cast<float>(rate)) || flag > 1 ||
        laneBlocks > core::laneCount)
        return StampRestore::Malformed;

    StampSet read{{static_cast<int>(rate), decimation, flag == 1}, {}};
    for (int block = 0; block < laneBlocks; ++block)
        if (!readLaneBlock(in, read))
            return StampRestore::Malformed;
    // Checks all the reads above at once. Bytes left over are accepted only if the header's second
    // word is not zero.
    if (!in.ok() || (!extended && in.remaining() > 0))
        return StampRestore::Malformed;

    stamps = std::move(read);
    return StampRestore::Restored;
}

} // namespace bt6::map
