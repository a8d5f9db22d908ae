#pragma once

#include "core/bytes/Bytes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace bt6::lib {

/// Decoded audio as packed PCM: interleaved little-endian integers of 16 or 24 bits, or 32-bit floats.
struct WavData {
    int bitsPerSample = 16;
    int channels = 1;
    int sampleRate = 44100;
    std::uint64_t frames = 0;
    fmt::Bytes bytes;

    /// The inverse of `toFloat`. Integers are rounded and clipped.
    static WavData fromFloat(std::span<const float> interleaved, int channelCount, int rate, int bits = 32);

    /// Interleaved.
    std::vector<float> toFloat() const;

    /// The bytes of frames [first, end).
    fmt::ByteSpan pcm(std::uint64_t first, std::uint64_t end) const;

    bool operator==(const WavData&) const = default;
};

} // namespace bt6::lib
