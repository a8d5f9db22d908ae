#pragma once

#include "models/WipedVector.h"

#include <array>

namespace bt6::kitsense {

/// The random orders in which a loaded model lies in memory: new for every load, and without effect on any result.
/// Keyed BLAKE2b of a counter, with a key from the system's secure random source.
class ShuffleStream {
public:
    ShuffleStream() noexcept;
    ~ShuffleStream();

    /// False when the system had no random bytes to give; everything then stays in order.
    bool seeded() const noexcept { return hasSeed; }

    /// Uniform in [0, limit).
    std::uint32_t below(std::uint32_t limit) noexcept;

    /// The numbers below `count`, shuffled.
    WipedVector<int> permutation(int count);

private:
    std::uint32_t next() noexcept;

    std::array<std::uint8_t, 32> seed{};
    std::array<std::uint8_t, 64> block{};
    std::size_t blockPosition = sizeof block;
    std::uint64_t counter = 0;
    bool hasSeed;
};

} // namespace bt6::kitsense
