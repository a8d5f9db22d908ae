#pragma once

#include "core/Result.h"
#include "core/bytes/Bytes.h"
#include "core/bytes/Crypto.h"

namespace bt6::fmt {

constexpr std::size_t payloadHeadBytes = 64;
constexpr std::uint64_t maxPayloadFrames = 1 << 26;
constexpr std::uint32_t maxPayloadSampleRate = 1'000'000;
constexpr std::uint16_t maxPayloadChannels = 8;
constexpr std::uint16_t flacBlockFrames = 4096;

/// The only payload flag. Writers set it; readers accept either state.
constexpr std::uint8_t standardPayloadFlag = 1;

enum class Codec : std::uint16_t { RawPcm, Flac };

/// Which frames of its sample a payload holds. Heads load with the set; tails stream.
enum class PayloadRole : std::uint8_t { Whole, Head, Tail };

/// The shape of a run of packed PCM.
struct DecodeGeometry {
    std::uint16_t bits = 0;
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::uint64_t frames = 0;
    std::uint64_t plain_bytes = 0;
};

/// The 64 bytes in front of every audio payload.
struct PayloadHead {
    Codec codec = Codec::RawPcm;
    std::uint16_t bits = 0;
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
    PayloadRole role = PayloadRole::Whole;
    std::uint8_t flags = standardPayloadFlag;
    std::uint64_t first_frame = 0;
    std::uint64_t frames = 0;
    std::uint64_t plain_bytes = 0; ///< Size of this payload's audio as packed PCM.
    Digest128 plain_hash{};        ///< BLAKE2b-128 of that PCM.
    std::uint32_t reserved_word = 0;
    std::uint16_t max_blocksize = 0; ///< `flacBlockFrames` for FLAC, else 0.

    DecodeGeometry geometry() const { return {bits, channels, sample_rate, frames, plain_bytes}; }
    Bytes encode() const;

    bool operator==(const PayloadHead&) const = default;
};

/// Reads and checks the head at the start of a payload.
Result<PayloadHead> parsePayloadHead(ByteSpan payload);
Result<Unit> validatePayloadHead(const PayloadHead& head);

/// Checks head and body against each other and joins them into a payload.
Result<Bytes> checkPayloadBody(const PayloadHead& head, ByteSpan body);

struct HeadTailSplit {
    std::uint64_t head_frames = 0;
    std::uint64_t tail_frames = 0;
    bool has_tail = false;
};

/// Cuts a sample after `headMs`, but never before its first frame.
HeadTailSplit splitHeadTail(std::uint64_t frames, std::uint32_t sampleRate, std::uint32_t headMs);

} // namespace bt6::fmt
