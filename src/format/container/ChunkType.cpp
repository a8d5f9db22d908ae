/*
 * Classifies chunk type codes and renders them as text; an unknown code counts as critical only if
 * its flag says so.
 */
#include "format/container/ChunkType.h"

#include <algorithm>
#include <array>

namespace bt6::fmt {

using enum ChunkType;

bool isKnownChunkType(ChunkType type)
{
    // Holds every enumerator. A new type must be added here too, or isUnknownCritical reports it
    // whenever its critical flag is set.
    constexpr std::array known{MTAD, SUMM, SMPL, PEAK, AUDI, AUDT, LGCY, DIRC, SIGN, DESC, PRVW, ARTW, XTRA};
    return std::ranges::find(known, type) != known.end();
}

bool isUnknownCritical(ChunkType type, std::uint32_t flags)
{
    return (flags & criticalChunkFlag) != 0 && !isKnownChunkType(type);
}

std::uint32_t defaultChunkFlags(ChunkType type)
{
    return type == DIRC || type == MTAD || type == SMPL || isAudioChunk(type) ? criticalChunkFlag : 0;
}

std::string chunkTypeText(ChunkType type)
{
    constexpr const char* hexDigits = "0123456789ABCDEF";
    std::string text;
    // Goes from the lowest byte up, the order in which a chunk header stores the code.
    for (int shift = 0; shift < 32; shift += 8) {
        const auto byte = static_cast<std::uint8_t>(static_cast<std::uint32_t>(type) >> shift);
        if (byte >= ' ' && byte <= '~')
            text += static_cast<char>(byte);
        else
            text += {'\\', 'x', hexDigits[byte / 16], hexDigits[byte % 16]};
    }
    return text;
}

} // namespace bt6::fmt
