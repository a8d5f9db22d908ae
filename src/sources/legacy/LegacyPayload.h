#pragma once

#include "core/Result.h"
#include "core/bytes/Bytes.h"
#include "platform/ReadDescriptor.h"
#include "sources/legacy/LegacyQub.h"

#include <functional>

namespace bt6::qub {

/// One FLAC payload of a version 4.0 set.
struct Qub4Blob {
    fmt::ByteSpan bytes;
    int bits = 0;
    int channels = 0;
    int sampleRate = 0;
    std::int64_t length = 0; ///< in interleaved values
    std::uint32_t storedCrc = 0;
    int sampleNumber = 0; ///< for messages
};

struct Qub4DecodeOut {
    fmt::Bytes pcm;
    std::string error; ///< empty on success
};

} // namespace bt6::qub

// The audio of legacy sets. Not the audio thread.

namespace bt6::fmt {

using Qub4BlobDecoder = std::function<qub::Qub4DecodeOut(const qub::Qub4Blob&)>;

/// The decoder of FLAC payloads, which checks their CRC first. Several threads may run it at once.
const Qub4BlobDecoder& legacyBlobDecoder();

/// The checksum of version 4.0 payloads.
std::uint32_t crc32Ieee(ByteSpan bytes) noexcept;

/// "CRC-32/IEEE mismatch (...)", or empty when the bytes have that checksum.
std::string crcMismatchText(ByteSpan bytes, std::uint32_t storedCrc);

/// Reads until `buffer` is full or the file ends, and returns the count; nothing on an I/O error.
std::optional<std::size_t> readUpTo(const fs::ReadDescriptor& file, std::uint64_t offset,
                                    std::span<std::uint8_t> buffer);

/// The packed PCM of one sample, `decodedBytes()` long; what a raw payload lacks is silence. A FLAC payload fails
/// with `ReadIo`, with `FlacError` and the decoder's text, or with `PlainBytesMismatch`.
Result<Bytes> readLegacyPcm(const fs::ReadDescriptor& file, const LegacyQub& qub, std::size_t index,
                            const Qub4BlobDecoder* decoder);

struct LegacySampleAudio {
    std::vector<std::vector<float>> channels;
    std::string error; ///< empty on success
};

LegacySampleAudio readLegacySampleAudio(const fs::ReadDescriptor& file, const LegacyQub& qub, std::size_t index,
                                        const Qub4BlobDecoder* decoder);

/// Sets each sample's `nativePeak` from its audio. Without a decoder, FLAC samples keep theirs and the set gets a note.
Result<Unit> measureLegacyPeaks(const fs::ReadDescriptor& file, LegacyQub& qub, const Qub4BlobDecoder* decoder);

} // namespace bt6::fmt
