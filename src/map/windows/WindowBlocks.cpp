/*
 * Keeps captured sample windows in blocks sorted by lane and start, and finds the window at an
 * exact position by two binary searches. A new block first pushes out those of its lane that it
 * overlaps, then is trimmed to the room left in the budget. The ranges within a lane therefore
 * stay apart, which the lookup relies on.
 */
#include "map/windows/WindowBlocks.h"

#include "core/Lane.h"
#include "map/windows/SerialRing.h"

#include <algorithm>

namespace bt6::map {
namespace {

std::pair<int, std::int64_t> placeOf(const WindowBlock& block) noexcept
{
    return {block.lane, block.range.start};
}

void keepOrderedWindows(WindowBlock& block, std::size_t limit)
{
    std::size_t kept = 0;
    // Compacts in place: `kept` does not pass `i`, so no window is overwritten before it is read.
    // Positions 5, 9, 7, 12 within the range become 5, 9, 12, and the last window moves from slot
    // 3 to slot 2.
    for (std::size_t i = 0; i < block.positions.size() && kept < limit; ++i) {
        const auto position = block.positions[i];
        if (!block.range.contains(position) || (kept > 0 && position <= block.positions[kept - 1]))
            continue;
        if (kept != i)
            std::ranges::copy(block.window(i), &block.windows[kept * dsp::captureLength]);
        block.positions[kept++] = position;
    }
    block.positions.resize(kept);
    block.windows.resize(kept * dsp::captureLength);
    block.windows.shrink_to_fit();
}

} // namespace

std::size_t WindowBlocks::keepOnly(std::span<const std::uint64_t> keys)
{
    const auto dropped =
        std::erase_if(sorted, [&](const WindowBlock& block) { return !std::ranges::binary_search(keys, block.key); });
    if (dropped > 0)
        ++changes;
    return dropped;
}

std::size_t WindowBlocks::storeLaneWindows(WindowBlock block)
{
    if (!core::isLane(block.lane) || block.range.empty() ||
        block.windows.size() != block.positions.size() * dsp::captureLength)
        return 0;
    std::erase_if(sorted,
                  [&](const WindowBlock& old) { return old.lane == block.lane && old.range.overlaps(block.range); });
    ++changes;

    const auto budget = budgetBytes / core::SerialRing::windowBytes;
    // The replaced blocks are gone by now, so their room counts as free. The subtraction stops at
    // 0 when the other blocks already fill the budget.
    keepOrderedWindows(block, budget - std::min(budget, windowCount()));
    const auto kept = block.positions.size();
    if (kept > 0) {
        const auto place = std::ranges::upper_bound(sorted, placeOf(block), {}, placeOf);
        sorted.insert(place, std::move(block));
    }
    return kept;
}

void WindowBlocks::clear() noexcept
{
    sorted.clear();
    ++changes;
}

void WindowBlocks::swapLanes(int a, int b)
{
    if (!core::isLane(a) || !core::isLane(b) || a == b)
        return;
    for (auto& block : sorted)
        if (block.lane == a || block.lane == b)
            block.lane = static_cast<std::uint8_t>(block.lane == a ? b : a);
    // The lane is part of the sort key, so the order must be restored before the next lookup.
    std::ranges::sort(sorted, {}, placeOf);
    ++changes;
}

std::span<const float> WindowBlocks::windowAt(int lane, std::int64_t position) const noexcept
{
    const auto next = std::ranges::upper_bound(sorted, std::pair{lane, position}, {}, placeOf);
    // The block before `next` is the last one that starts at or before the position; no other
    // block of the lane can hold it.
    if (next == sorted.begin() || next[-1].lane != lane)
        return {};
    const WindowBlock& block = next[-1];
    const auto found = std::ranges::lower_bound(block.positions, position);
    if (found == block.positions.end() || *found != position)
        return {};
    return block.window(static_cast<std::size_t>(found - block.positions.begin()));
}

std::size_t WindowBlocks::windowCount() const noexcept
{
    std::size_t count = 0;
    for (const auto& block : sorted)
        count += block.positions.size();
    return count;
}

} // namespace bt6::map
