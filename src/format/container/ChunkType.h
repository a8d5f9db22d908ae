#pragma once

#include "core/bytes/Bytes.h"

#include <string>

namespace bt6::fmt {

/// The chunk types that the container knows. A file may hold any other code too.
enum class ChunkType : std::uint32_t {
    MTAD = fourCc("MTAD"), ///< Metadata; always the first chunk.
    SUMM = fourCc("SUMM"), ///< Summary.
    SMPL = fourCc("SMPL"), ///< Sample table.
    PEAK = fourCc("PEAK"), ///< Waveform overviews.
    AUDI = fourCc("AUDI"), ///< A sample's audio: all of it, or its head.
    AUDT = fourCc("AUDT"), ///< A sample's tail.
    LGCY = fourCc("LGCY"), ///< Legacy origin.
    DIRC = fourCc("DIRC"), ///< Directory.
    SIGN = fourCc("SIGN"), ///< Publisher's signature.
    DESC = fourCc("DESC"), ///< Descriptive data of the import.
    PRVW = fourCc("PRVW"), ///< Preview clip.
    ARTW = fourCc("ARTW"),
    XTRA = fourCc("XTRA"),
};

/// The only chunk flag: a reader that does not know the chunk's type must refuse the file.
constexpr std::uint32_t criticalChunkFlag = 1;

bool isKnownChunkType(ChunkType type);
bool isUnknownCritical(ChunkType type, std::uint32_t flags);
std::uint32_t defaultChunkFlags(ChunkType type);

constexpr bool isAudioChunk(ChunkType type)
{
    return type == ChunkType::AUDI || type == ChunkType::AUDT;
}

/// The directory lists every chunk but itself and the signature over it.
constexpr bool isListedInDirectory(ChunkType type)
{
    return type != ChunkType::DIRC && type != ChunkType::SIGN;
}

/// The four letters, with an unprintable byte as "\x0A".
std::string chunkTypeText(ChunkType type);

} // namespace bt6::fmt
