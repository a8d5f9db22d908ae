#pragma once

#include <cstdint>
#include <vector>

namespace bt6::ui::qubedit::logic {

/// The samples of one band that share a room channel and an articulation, in ascending order key.
/// A removed sample only loses its `present` flag, so that putting it back under the same key inserts nothing.
/// Counts come from a binary indexed tree over the flags. Message thread.
struct BandCell {
    std::vector<std::uint64_t> orderKeys;
    std::vector<std::int32_t> slots;
    std::vector<std::uint8_t> present;
    std::vector<std::int32_t> counts; ///< the tree, one node for each entry
    std::int32_t presentCount = 0;

    void insert(std::uint64_t orderKey, std::int32_t slot);
    void remove(std::uint64_t orderKey);

    /// Present entries among the first `entries`.
    std::int32_t prefixCount(std::size_t entries) const;

    /// Present entries whose key is not greater than `orderKey`.
    std::int32_t countUpTo(std::uint64_t orderKey) const;

    /// Present entries whose key is below `orderKey`.
    std::int32_t countBelow(std::uint64_t orderKey) const;

    /// The entry holding `orderKey` as a present key, or -1.
    std::int64_t findPresent(std::uint64_t orderKey) const;

private:
    void add(std::size_t entry, std::int32_t delta);
    void rebuild();
};

/// The cell of a (room channel, articulation) pair inside a band.
inline std::uint64_t cellKey(std::int32_t layer, std::int32_t articulation)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(layer)) << 20) |
           (static_cast<std::uint32_t>(articulation) & 0xFFFFFu);
}

} // namespace bt6::ui::qubedit::logic
