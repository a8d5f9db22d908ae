/*
 * Writes the network's tables as one checksummed run of bytes and accepts such bytes back only
 * when each check on them passes. Both directions walk `tables()`, so its order is the order in
 * the file, and the sizes set by the weights' constructor decide the one length that is accepted.
 * Loading turns an unreadable or rejected file into a log line and zero tables, so its caller gets
 * usable weights either way.
 */
#include "map/spectra/HitEmbeddingFile.h"

#include "core/bytes/ByteCursor.h"
#include "core/bytes/Crc32c.h"
#include "core/log/Log.h"
#include "platform/Files.h"
#include "platform/ShippedData.h"

#include <cmath>
#include <numeric>

namespace bt6::map {
namespace {

constexpr std::string_view magic = "BT6HEMB1";
constexpr double unitLengthTolerance = 1.0e-3;

std::size_t floatCount(const HitEmbeddingWeights& weights) noexcept
{
    const auto tables = weights.tables();
    return std::accumulate(tables.begin(), tables.end(), std::size_t{0},
                           [](std::size_t sum, const auto* table) { return sum + table->size(); });
}

bool prototypesHaveUnitLength(const HitEmbeddingWeights& weights) noexcept
{
    for (std::size_t row = 0; row < spectrumLayout::classCount; ++row) {
        const auto prototype =
            std::span(weights.prototypes).subspan(row * spectrumLayout::embeddingSize, spectrumLayout::embeddingSize);
        // The 0.0 makes the sum run in double. A row of zeros has length 0 and fails, so newly
        // made weights can be encoded but are refused on decoding.
        const double length = std::sqrt(std::inner_product(prototype.begin(), prototype.end(), prototype.begin(), 0.0));
        // A NaN length would pass this comparison, so non-finite values have to be refused before
        // this check, as the decoder does.
        if (std::abs(length - 1.0) > unitLengthTolerance)
            return false;
    }
    return true;
}

} // namespace

fmt::Bytes encodeHitEmbedding(const HitEmbeddingWeights& weights)
{
    fmt::Bytes bytes(magic.begin(), magic.end());
    fmt::putU32LE(bytes, static_cast<std::uint32_t>(floatCount(weights)));
    for (const auto* table : weights.tables())
        for (const float value : *table)
            fmt::putF32LE(bytes, value);
    fmt::putU32LE(bytes, fmt::crc32c::of(bytes));
    return bytes;
}

std::optional<HitEmbeddingWeights> decodeHitEmbedding(fmt::ByteSpan bytes)
{
    HitEmbeddingWeights weights;
    // A new record already has its final sizes, so the expected count is known before any byte is
    // read.
    const std::size_t count = floatCount(weights);
    // The magic takes 8 bytes, the count 4 and the checksum 4, so 1000 floats would need 4016
    // bytes.
    const std::size_t expectedSize = magic.size() + 4 + 4 * count + 4;
    if (bytes.size() != expectedSize)
        return std::nullopt;

    fmt::ByteCursor in(bytes);
    if (fmt::asText(in.bytes(magic.size())) != magic || in.u32() != count)
        return std::nullopt;
    for (auto* table : weights.tables())
        for (float& value : *table)
            if (value = in.f32(); !std::isfinite(value))
                return std::nullopt;
    const auto stored = in.u32();
    if (!in.ok() || stored != fmt::crc32c::of(bytes.first(bytes.size() - 4)) || !prototypesHaveUnitLength(weights))
        return std::nullopt;
    return weights;
}

std::string shippedHitEmbeddingPath()
{
    return paths::shippedDataFolder() + '/' + std::string(hitEmbeddingFileName);
}

HitEmbeddingWeights loadHitEmbedding(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    if (!fs::readWholeFile(path, bytes)) {
        log::write("Hit embedding: " + path + " cannot be read; similar hits are found by their spectra alone.");
        return {};
    }
    if (auto weights = decodeHitEmbedding(bytes))
        return std::move(*weights);
    log::write("Hit embedding: " + path + " is damaged; similar hits are found by their spectra alone.");
    return {};
}

} // namespace bt6::map
