#pragma once

#include "format/container/ChunkType.h"
#include "format/model/Lgcy.h"
#include "format/model/Mtad.h"
#include "format/model/PeakTable.h"
#include "format/model/SmplEntry.h"
#include "format/model/Summ.h"

namespace bt6::fmt {

/// A chunk that the container carries without looking inside.
struct ExtraChunk {
    ChunkType type = ChunkType::XTRA;
    std::uint32_t flags = 0;
    std::uint64_t length = 0; ///< Must equal `bytes.size()`.
    std::uint64_t uid = 0;
    Bytes bytes;
    bool tail = false; ///< Stands after the audio in the file.

    bool operator==(const ExtraChunk&) const = default;
};

/// A version-6 sample set without its audio. It is shared as a pointer to const and edited on copies.
struct Qub6Model {
    Mtad mtad;
    std::vector<SmplEntry> samples;
    std::uint16_t points_per_sample = 512;
    Bytes peaks; ///< One row for each sample, or empty.
    Summ summ;
    std::optional<Lgcy> legacy_origin;
    std::vector<ExtraChunk> extra_chunks;

    std::size_t peakRowBytes() const { return points_per_sample * bytesPerPeakPoint; }
    std::size_t peakRowCount() const { return points_per_sample == 0 ? 0 : peaks.size() / peakRowBytes(); }

    bool operator==(const Qub6Model&) const = default;
};

/// Checks the rules that span records: uids, frame bounds, row counts and carried chunks.
Result<Unit> validateModel(const Qub6Model& model);

} // namespace bt6::fmt
