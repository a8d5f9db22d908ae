/*
 * Checks the encoded form of the embedding tables and how loading copes without a usable file.
 * Made-up weights go through encodeHitEmbedding and decodeHitEmbedding and must come back equal,
 * then damaged copies of the same bytes must be refused. Loading from a path, in contrast, always
 * yields tables: a missing or damaged file gives zeros and a log line that names it.
 */
#include "map/spectra/HitEmbeddingFile.h"
#include "core/bytes/Crc32c.h"
#include "core/log/Log.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numeric>

namespace bt6::map {
namespace {

using namespace spectrumLayout;

/// Of all tables, convolutions, dense layer and prototypes.
constexpr std::size_t floatCount = 170'176;

// Every table gets noise from a seed of its own, so that two swapped tables would not compare
// equal. The prototypes are then scaled to length 1, because decoding refuses any other length.
HitEmbeddingWeights madeUpWeights()
{
    HitEmbeddingWeights weights;
    for (std::uint32_t seed = 1; auto* table : weights.tables())
        *table = test::noise(table->size(), seed++, 0.17f);
    for (std::size_t k = 0; k < classCount; ++k) {
        const auto prototype = std::span(weights.prototypes).subspan(k * embeddingSize, embeddingSize);
        const float length = std::sqrt(std::inner_product(prototype.begin(), prototype.end(), prototype.begin(), 0.0f));
        for (float& value : prototype)
            value /= length;
    }
    return weights;
}

/// Writes a float over the encoded one and mends the checksum, so that only the value is wrong.
fmt::Bytes withFloat(fmt::Bytes bytes, std::size_t index, float value)
{
    // The floats start after 12 bytes, so index 5 lies at bytes 32 to 35. The last 4 bytes hold
    // the checksum of all those before them.
    std::memcpy(&bytes[12 + 4 * index], &value, 4);
    const auto checksum = fmt::crc32c::of(std::span(bytes).first(bytes.size() - 4));
    std::memcpy(&bytes[bytes.size() - 4], &checksum, 4);
    return bytes;
}

TEST(HitEmbeddingFile, KeepsEveryTableAndRefusesDamage)
{
    const auto weights = madeUpWeights();
    const auto bytes = encodeHitEmbedding(weights);
    ASSERT_EQ(bytes.size(), 8 + 4 + 4 * floatCount + 4u);
    const auto decoded = decodeHitEmbedding(bytes);
    ASSERT_TRUE(decoded);
    for (std::size_t t = 0; t < HitEmbeddingWeights::tableCount; ++t)
        EXPECT_EQ(*decoded->tables()[t], *weights.tables()[t]) << t;

    // The prototypes are the last table. A value of 2 alone gives a vector a length of at least 2,
    // whatever its other values are.
    const std::size_t firstPrototypeValue = floatCount - classCount * embeddingSize;
    auto flipped = bytes;
    // Byte 100 belongs to float (100 - 12) / 4 = 22. One changed bit there still leaves a
    // plausible number, so it takes the checksum to notice.
    flipped[100] ^= 1;
    auto otherKind = bytes;
    otherKind[7] = '2';
    const std::pair<const char*, fmt::Bytes> damaged[] = {
        {"cut short", fmt::Bytes(bytes.begin(), bytes.end() - 1)},
        {"a flipped bit", flipped},
        {"another kind of file", otherKind},
        {"a value that is not finite", withFloat(bytes, 5, NAN)},
        {"a prototype of another length", withFloat(bytes, firstPrototypeValue, 2.0f)},
    };
    for (const auto& [what, damage] : damaged)
        EXPECT_FALSE(decodeHitEmbedding(damage)) << what;
}

TEST(HitEmbeddingFile, AMissingOrDamagedFileGivesZeroTablesAndSaysSo)
{
    std::string logged;
    log::setLineObserver([&](std::string_view line) { logged += line; });
    const std::string damaged = test::scratchPath("hit-embedding.bin");
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // loaded.
    std::ofstream(damaged) << "not tables";

    for (const auto& path : {test::scratchPath("missing.bin"), damaged}) {
        logged.clear();
        const auto weights = loadHitEmbedding(path);
        for (const auto* table : weights.tables())
            EXPECT_EQ(test::peak(*table), 0.0f) << path;
        EXPECT_NE(logged.find(path), std::string::npos) << logged;
    }
    // The observer refers to the local string and must not outlive it.
    log::setLineObserver({});
}

} // namespace
} // namespace bt6::map
