/*
 * Advances a CRC-32C register over bytes, eight at a time and then one by one for the rest. The
 * processor's instruction and the tables must give the same register for the same input, so that a
 * checksum does not depend on the machine that made it.
 */
#include "core/bytes/Crc32c.h"

#include <array>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace bt6::fmt::crc32c {
namespace {

constexpr std::uint32_t reflectedPolynomial = 0x82F63B78;
constexpr std::size_t wordBytes = 8;

/// Table k advances a byte that lies k bytes before the end of a word.
constexpr auto tables = [] {
    std::array<std::array<std::uint32_t, 256>, wordBytes> made{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        auto reg = byte;
        for (int bit = 0; bit < 8; ++bit)
            reg = reg >> 1 ^ (reg & 1 ? reflectedPolynomial : 0);
        made[0][byte] = reg;
    }
    // Each table is the one before it advanced by one more zero byte.
    for (std::size_t k = 1; k < wordBytes; ++k)
        for (std::size_t byte = 0; byte < 256; ++byte)
            made[k][byte] = made[k - 1][byte] >> 8 ^ made[0][made[k - 1][byte] & 0xFF];
    return made;
}();

#if defined(__x86_64__)
[[gnu::target("sse4.2")]] std::uint32_t updateWithSse42(std::uint32_t reg, ByteSpan bytes) noexcept
{
    for (; bytes.size() >= wordBytes; bytes = bytes.subspan(wordBytes))
        reg = static_cast<std::uint32_t>(_mm_crc32_u64(reg, readU64(bytes.data())));
    for (const auto byte : bytes)
        reg = _mm_crc32_u8(reg, byte);
    return reg;
}
#endif

} // namespace

std::uint32_t updateWithTables(std::uint32_t reg, ByteSpan bytes) noexcept
{
    for (; bytes.size() >= wordBytes; bytes = bytes.subspan(wordBytes)) {
        // The register goes into the first four bytes of the word. The first byte has seven more
        // after it, so i = 0 looks up tables[7], and the last, i = 7, tables[0].
        const auto word = readU64(bytes.data()) ^ reg;
        reg = 0;
        for (std::size_t i = 0; i < wordBytes; ++i)
            reg ^= tables[wordBytes - 1 - i][word >> 8 * i & 0xFF];
    }
    for (const auto byte : bytes)
        reg = reg >> 8 ^ tables[0][(reg ^ byte) & 0xFF];
    return reg;
}

std::uint32_t update(std::uint32_t reg, ByteSpan bytes) noexcept
{
#if defined(__x86_64__)
    // The target attribute covers only updateWithSse42, so the processor is asked before it is
    // called.
    if (__builtin_cpu_supports("sse4.2"))
        return updateWithSse42(reg, bytes);
#endif
    return updateWithTables(reg, bytes);
}

} // namespace bt6::fmt::crc32c
