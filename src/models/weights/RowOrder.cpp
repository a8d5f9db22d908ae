/*
 * Works out from a key and a tensor's number which of its rows are stored elsewhere. hasRowOrder
 * decides by shape alone, rowOrderSeed derives a seed for each tensor, and makeRowMap turns that
 * seed into a permutation. The map is fully determined by seed and row count, so another generator
 * or another order of draws would give different rows.
 */
#include "models/weights/RowOrder.h"

#include "models/ModelError.h"
#include "models/ModelFormat.h"

#include <algorithm>
#include <numeric>

namespace bt6::kitsense {

namespace {

class XorShift64Star {
public:
    explicit XorShift64Star(std::uint64_t seed) noexcept : state(seed != 0 ? seed : format::rowOrder::zeroSeedStandIn)
    {}

    int below(int limit) noexcept
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<int>(state * 0x2545F4914F6CDD1D % static_cast<std::uint64_t>(limit));
    }

private:
    std::uint64_t state;
};

WipedVector<int> countUpTo(int count)
{
    WipedVector<int> numbers(count);
    std::iota(numbers.begin(), numbers.end(), 0);
    return numbers;
}

} // namespace

bool hasRowOrder(std::span<const int> shape) noexcept
{
    constexpr int leastRowLength = 16;
    constexpr std::int64_t leastElements = 256;
    // A 16 by 16 tensor just qualifies, an 8 by 16 one does not. The product starts as 64 bits so
    // that large shapes do not overflow an int.
    return shape.size() >= 2 && shape.back() >= leastRowLength &&
           std::accumulate(shape.begin(), shape.end(), std::int64_t{1}, std::multiplies<>()) >= leastElements;
}

std::uint64_t rowOrderSeed(const WeightKeys::Key& rowKey, std::uint32_t tensorId) noexcept
{
    std::array<std::uint8_t, sizeof tensorId + 1> message;
    fmt::writeLE<std::uint32_t>(message.data(), tensorId);
    message.back() = format::rowOrder::seedTag;

    std::array<std::uint8_t, sizeof(std::uint64_t)> digest;
    fmt::blake2bKeyed(digest, message, rowKey);
    return fmt::readU64(digest.data());
}

WipedVector<int> makeRowMap(std::uint64_t seed, int rows)
{
    require(rows >= 1, ModelError::NoRows);
    auto rowMap = countUpTo(rows);
    // With one row, the minimum of two moved rows below would run past the end.
    if (rows == 1)
        return rowMap;

    XorShift64Star random(seed);
    const int moved = std::max(rows / format::rowOrder::movedShare, 2);
    auto picked = countUpTo(rows);
    for (int k = 0; k < moved; ++k)
        std::swap(picked[k], picked[k + random.below(rows - k)]);

    // Sattolo's algorithm gives a single cycle, so none of the picked rows stays in place.
    auto cycle = countUpTo(moved);
    for (int k = moved - 1; k > 0; --k)
        std::swap(cycle[k], cycle[random.below(k)]);

    // Rows that were not picked keep their own place. With picked 5, 2, 7 and cycle 1, 2, 0, row 2
    // is stored at 5, row 7 at 2 and row 5 at 7.
    for (int k = 0; k < moved; ++k)
        rowMap[picked[cycle[k]]] = picked[k];
    return rowMap;
}

} // namespace bt6::kitsense
