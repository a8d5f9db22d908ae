/*
 * Converts a lane's settings to a compact byte form and back. The layout is a version byte, the
 * lane's value list, a presence flag, the articulation's value list, and then its routing tables
 * and word in a fixed order. Writer and reader must go through these fields in the same order,
 * since nothing in the bytes names them.
 */
#include "ui/editor/library/LaneSettingsBytes.h"

#include "core/bytes/ByteCursor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bt6::ui::editor {
namespace {

constexpr std::uint8_t version = 1;
// 255 is the longest name that the one-byte length in front of it can express.
constexpr std::size_t maxEncodedBytes = 4096, maxListEntries = 512, maxNameBytes = 255;

// A 16-bit count, then for each entry a length byte, the name and the value's 32 bits: "art.sel"
// takes 1 + 7 + 4 = 12 bytes. Copying the bits brings the float back exactly.
void putList(fmt::Bytes& out, const params::SuffixValues& values)
{
    fmt::putU16LE(out, static_cast<std::uint16_t>(values.size()));
    for (const auto& [suffix, value] : values) {
        const auto name = std::string_view(suffix).substr(0, maxNameBytes);
        fmt::putU8(out, static_cast<std::uint8_t>(name.size()));
        fmt::putBytes(out, fmt::asBytes(name));
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        fmt::putU32LE(out, bits);
    }
}

// After a failure `values` may hold some of the entries, so the caller has to discard the
// snapshot.
bool readList(fmt::ByteCursor& in, params::SuffixValues& values)
{
    const auto count = in.u16();
    if (!in.ok() || count > maxListEntries)
        return false;
    for (std::uint16_t index = 0; index < count && in.ok(); ++index) {
        auto name = in.text(in.u8());
        values.push_back({std::move(name), in.f32()});
    }
    return in.ok();
}

// No length is written: the size comes from the array's type, so resizing a table changes the
// layout.
template <std::size_t size>
void putTable(fmt::Bytes& out, const std::array<std::uint8_t, size>& table)
{
    fmt::putBytes(out, table);
}

template <std::size_t size>
void readTable(fmt::ByteCursor& in, std::array<std::uint8_t, size>& table)
{
    table = in.array<size>();
}

} // namespace

fmt::Bytes encodeLaneSettings(const params::LaneSnapshot& settings)
{
    fmt::Bytes out;
    fmt::putU8(out, version);
    putList(out, settings.values);
    const auto& articulation = settings.articulation;
    // The articulation's fields follow even when the flag is 0, which keeps the layout the same in
    // both cases.
    fmt::putU8(out, articulation.present ? 1 : 0);
    putList(out, articulation.values);
    putTable(out, articulation.routing.zoneSlots);
    fmt::putU16LE(out, articulation.routing.routingWord);
    putTable(out, articulation.routing.splitPercents);
    putTable(out, articulation.routing.ladderOrder);
    return out;
}

std::optional<params::LaneSnapshot> decodeLaneSettings(fmt::ByteSpan bytes)
{
    if (bytes.empty() || bytes.size() > maxEncodedBytes)
        return std::nullopt;
    fmt::ByteCursor in(bytes);
    params::LaneSnapshot settings;
    if (in.u8() != version || !readList(in, settings.values))
        return std::nullopt;
    auto& articulation = settings.articulation;
    articulation.present = in.u8() != 0;
    if (!readList(in, articulation.values))
        return std::nullopt;
    readTable(in, articulation.routing.zoneSlots);
    articulation.routing.routingWord = in.u16();
    readTable(in, articulation.routing.splitPercents);
    readTable(in, articulation.routing.ladderOrder);
    // Reads past the end in the tables are caught here by the cursor's state, and leftover bytes
    // are refused as well.
    if (!in.ok() || in.remaining() != 0)
        return std::nullopt;
    return settings;
}

int rememberedArticulation(const params::LaneSnapshot& settings)
{
    for (const auto& [suffix, value] : settings.articulation.values)
        if (suffix == "art.sel")
            return std::isfinite(value) ? static_cast<int>(std::clamp(value, 1.0f, 16.0f)) : 1;
    return 1;
}

} // namespace bt6::ui::editor
