/*
 * Walks the chunks of a state block and builds a copy without the tagged ones. Each length is
 * checked against the bytes that remain before it is used, and a misfit returns the input
 * unchanged, so no partly stripped block gets out.
 */
#include "ara/archive/CopyStripping.h"

#include "ara/archive/DocumentArchive.h"

namespace bt6::ara {

namespace {

constexpr std::size_t blockHeadBytes = 16;
constexpr std::uint32_t strippedVersion = 3;
constexpr std::size_t chunkHeadBytes = 28;
constexpr std::size_t chunkBodyLengthAt = 8;
constexpr std::size_t bodyAlignment = 16;

bool isStrippedTag(fmt::ByteSpan tag)
{
    // The table is read four characters at a time, as CURV, KSIM and DSIM.
    for (std::size_t at = 0; at < tags::copyStripped.size(); at += 4)
        if (fmt::asText(tag) == tags::copyStripped.substr(at, 4))
            return true;
    return false;
}

} // namespace

fmt::Bytes stripCopiedChunks(fmt::Bytes state)
{
    const fmt::ByteSpan bytes(state);
    if (bytes.size() < blockHeadBytes || fmt::asText(bytes.first(4)) != tags::stateBlock ||
        fmt::readU32(bytes.data() + 4) != strippedVersion)
        return state;
    const std::uint64_t areaBytes = fmt::readU64(bytes.data() + 8);
    // The size test above leaves at least 16 bytes, so this subtraction cannot wrap.
    if (areaBytes > bytes.size() - blockHeadBytes)
        return state;

    const auto area = bytes.subspan(blockHeadBytes, areaBytes);
    fmt::Bytes kept;
    bool dropped = false;
    for (std::size_t at = 0; at < area.size();) {
        const std::size_t rest = area.size() - at;
        if (rest < chunkHeadBytes)
            return state;
        const std::uint64_t body = fmt::readU64(area.data() + at + chunkBodyLengthAt);
        // A body of 32 bytes makes a chunk of 28 + 32 = 60 bytes.
        if (body % bodyAlignment != 0 || body > rest - chunkHeadBytes)
            return state;
        const auto chunk = area.subspan(at, chunkHeadBytes + body);
        if (isStrippedTag(chunk.first(4)))
            dropped = true;
        else
            fmt::putBytes(kept, chunk);
        at += chunk.size();
    }
    if (!dropped)
        return state;

    fmt::Bytes out(bytes.begin(), bytes.begin() + blockHeadBytes);
    // The copied head still holds the old area length, which must now match the shorter area.
    fmt::writeLE<std::uint64_t>(out.data() + 8, kept.size());
    fmt::putBytes(out, kept);
    fmt::putBytes(out, bytes.subspan(blockHeadBytes + areaBytes));
    return out;
}

} // namespace bt6::ara
