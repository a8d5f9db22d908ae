#pragma once

#include "core/Fn.h"
#include "map/hits/Timeline.h"

namespace bt6::map {

/// The capture windows that one analysis run kept of a lane: one for every place where some setting could find a hit.
struct WindowBlock {
    std::uint64_t key = 0; ///< the owner's name for the audio
    std::uint8_t lane = 0;
    Range range;
    std::vector<std::int64_t> positions; ///< ascending
    std::vector<float> windows;          ///< `dsp::captureLength` samples for each position

    std::span<const float> window(std::size_t index) const noexcept
    {
        return std::span(windows).subspan(index * dsp::captureLength, dsp::captureLength);
    }
};

/// The window blocks of a session, within a budget. From them, hits that are detected again without audio get their
/// windows. Message thread.
class WindowBlocks {
public:
    std::size_t budgetBytes = std::size_t{256} << 20;

    /// Replaces the lane's blocks that it overlaps. Keeps what lies in its range, in order, and fits the budget;
    /// returns how many windows that is.
    std::size_t storeLaneWindows(WindowBlock block);

    /// Drops the blocks whose key is not among `keys`, which are sorted. Returns how many went.
    std::size_t keepOnly(std::span<const std::uint64_t> keys);

    void clear() noexcept;
    void swapLanes(int a, int b);

    /// Empty when there is none at exactly this position.
    std::span<const float> windowAt(int lane, std::int64_t position) const noexcept;

    std::span<const WindowBlock> blocks() const noexcept { return sorted; }
    bool empty() const noexcept { return sorted.empty(); }
    std::size_t windowCount() const noexcept;

    /// Grows with every change.
    std::uint64_t generation() const noexcept { return changes; }

private:
    std::vector<WindowBlock> sorted; ///< by lane, then start
    std::uint64_t changes = 0;
};

} // namespace bt6::map
