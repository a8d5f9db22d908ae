/*
 * Computes a SHA-256 digest piece by piece. Input collects in a 64-byte block, and each time the
 * block fills it is folded into the eight state words. The padding takes the same path as the
 * message, so the last fold happens before the digest is read from the state. A partly filled
 * block waits for the next call, so how a message is cut up does not change its digest.
 */
#include "core/bytes/Sha256.h"

#include <algorithm>

namespace bt6::crypto {
namespace {

using std::rotr;

constexpr std::array<std::uint32_t, 64> roundConstants{0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,};

std::array<std::uint32_t, 64> messageSchedule(fmt::ByteSpan block)
{
    std::array<std::uint32_t, 64> w{};
    // Packs bytes big-endian, whatever the machine: 61 62 63 80 becomes 0x61626380. The 64 bytes
    // fill just the first 16 words, and the loop below derives the other 48 from them.
    for (std::size_t i = 0; i < block.size(); ++i)
        w[i / 4] = w[i / 4] << 8 | block[i];
    for (std::size_t i = 16; i < w.size(); ++i) {
        // The last term is a plain shift, not a rotation; `>>` binds tighter than `^`, so it needs
        // no parentheses.
        const auto s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ w[i - 15] >> 3;
        const auto s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ w[i - 2] >> 10;
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    return w;
}

} // namespace

void Sha256::update(fmt::ByteSpan bytes) noexcept
{
    totalBytes += bytes.size();
    while (!bytes.empty()) {
        const auto count = std::min(bytes.size(), blockBytes - blockFill);
        std::copy_n(bytes.begin(), count, block.begin() + blockFill);
        bytes = bytes.subspan(count);
        blockFill += count;
        if (blockFill == blockBytes)
            compress();
    }
}

fmt::Digest256 Sha256::finish() noexcept
{
    const auto put = [this](std::uint64_t byte) { update(std::array{static_cast<std::uint8_t>(byte)}); };
    // Taken before the padding, because `put` goes through `update` and raises `totalBytes`. A
    // message of 3 bytes gives 24.
    const std::uint64_t bitCount = totalBytes * 8;

    put(0x80);
    // If the 0x80 lands beyond byte 56, the zeros run to the end of the block, `compress` sets the
    // fill back to 0, and they go on to 56 in a new block.
    while (blockFill != blockBytes - sizeof bitCount)
        put(0);
    // These eight bytes, highest first, fill the block exactly, which sets off the final
    // `compress`.
    for (int shift = 56; shift >= 0; shift -= 8)
        put(bitCount >> shift);

    fmt::Digest256 digest;
    for (std::size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<std::uint8_t>(state[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

void Sha256::compress() noexcept
{
    const auto w = messageSchedule(block);
    auto working = state;
    for (std::size_t i = 0; i < w.size(); ++i) {
        // The bindings name a copy, so assigning to `working` below does not disturb the values
        // being read.
        const auto [a, b, c, d, e, f, g, h] = working;
        const auto t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + roundConstants[i] + w[i];
        const auto t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        working = {t1 + t2, a, b, c, d + t1, e, f, g};
    }
    for (std::size_t i = 0; i < state.size(); ++i)
        state[i] += working[i];
    blockFill = 0;
}

} // namespace bt6::crypto
