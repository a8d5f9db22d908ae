#pragma once

#include "core/bytes/Bytes.h"
#include "map/spectra/HitEmbeddingNet.h"

#include <optional>
#include <string>

namespace bt6::map {

/// "hit-embedding.bin", the trained tables of `HitEmbeddingNet` in the shipped data. Little-endian: the eight bytes
/// "BT6HEMB1", the number of floats (u32), the floats of `HitEmbeddingWeights::tables` one table after another, and
/// the CRC-32C of everything before it (u32).
inline constexpr std::string_view hitEmbeddingFileName = "hit-embedding.bin";

fmt::Bytes encodeHitEmbedding(const HitEmbeddingWeights& weights);

/// None for bytes of another length or kind, a wrong checksum, a value that is not finite or a prototype that is
/// not of unit length.
std::optional<HitEmbeddingWeights> decodeHitEmbedding(fmt::ByteSpan bytes);

/// The file in the shipped data.
std::string shippedHitEmbeddingPath();

/// Not the audio thread. The tables of the file, or, when it is missing or damaged, zero tables and a line
/// in the log: hits are then compared by their spectra alone.
HitEmbeddingWeights loadHitEmbedding(const std::string& path);

} // namespace bt6::map
