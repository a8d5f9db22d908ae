#pragma once

#include "core/Result.h"
#include "format/container/ChunkType.h"
#include "format/head/Features.h"

// The measurement chunk: a table with one row for each articulation. The container only carries it, as an extra chunk.
namespace bt6::fmt {

constexpr ChunkType measurementChunkType{fourCc("PHDM")};

constexpr std::uint8_t measuredRowKind = 0; ///< Kinds 1 to 3 say why a row has no measurement.
constexpr std::size_t maxPackedDescriptorBytes = 61440;

struct PhdmRow {
    std::uint64_t id = 0; ///< Of the articulation.
    std::uint8_t kind = measuredRowKind;
    std::vector<std::uint64_t> uids; ///< The samples that were measured: two at most.
    Bytes payload;                   ///< The packed descriptor; empty unless measured.

    bool operator==(const PhdmRow&) const = default;
};

/// A row as it was read. The class and the features come from the descriptor, so they need an interpreter.
struct PhdmRecord : PhdmRow {
    lib::FeatureVector features{};
    lib::DrumType classCode = lib::DrumType::Unknown;
    std::uint32_t payloadOffset = 0; ///< From the start of the table; 0 without a payload.
    std::uint32_t extra = 0;         ///< The descriptor's fourth 32-bit word.
};

/// Only a table that `decodePhdm` accepts is returned.
Result<Bytes> encodePhdm(std::span<const PhdmRow> rows, const lib::DescriptorInterpreter* interpreter = nullptr);
Result<std::vector<PhdmRecord>> decodePhdm(ByteSpan table, const lib::DescriptorInterpreter* interpreter = nullptr);

} // namespace bt6::fmt
