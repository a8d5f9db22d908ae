#pragma once

#include "core/Result.h"
#include "core/bytes/Bytes.h"

namespace bt6::fmt {

/// A native FLAC stream of 16- or 24-bit packed PCM, in blocks of 4096 frames with a seek point for each.
Result<Bytes> encodeFlacPayload(ByteSpan packed, int bits, int channels, std::uint32_t sampleRate,
                                std::uint64_t frames);

/// The packed PCM of a whole FLAC stream, which must have exactly the given shape.
Result<Bytes> decodeFlacPayload(ByteSpan body, int bits, int channels, std::uint32_t sampleRate, std::uint64_t frames);

/// How many frames of a FLAC stream of this shape decode whole, in order from its start, before it ends or breaks:
/// a file cut short holds fewer than `frames`. Not the audio thread.
std::uint64_t flacFramesPresent(ByteSpan body, int bits, int channels, std::uint32_t sampleRate, std::uint64_t frames);

} // namespace bt6::fmt
