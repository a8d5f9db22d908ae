#pragma once

#include "map/hits/HitMap.h"
#include "map/windows/SerialRing.h"
#include "map/windows/WindowBlocks.h"

namespace bt6::map {

/// Gives the track map's hits the capture windows that they lack, and finds their onsets in them. A hit without its
/// window cannot be aligned. Message thread.
class HitRefiner {
public:
    HitRefiner(HitMap& trackMap, core::SerialRing& captureRing, const WindowBlocks& windowBlocks) noexcept
        : map(trackMap), ring(captureRing), blocks(windowBlocks)
    {}

    /// Fetches windows from the blocks. Returns the number of hits that got one.
    int refineHitsInRange(int lane, Range range);

    std::vector<std::int64_t> collectUncapturedHits(int lane, Range range) const;
    bool hasUncapturedHits(int lane, Range range) const noexcept;

    /// Binds the hit at the position to a window of the ring, unless it has one. True when it did.
    bool attachCapture(int lane, std::int64_t position, std::uint32_t serial);

    /// Searches the hit's window, after the onset of the hit before. Gives up when that one is too close to tell.
    void refineOnset(int lane, Hit& hit);

    bool findsOnsets = false;         ///< `attachCapture` refines hits whose onset is unknown
    bool refineAtSessionRate = false; ///< the search follows the analysis rate instead of assuming 44.1 kHz
    std::uint64_t refineCount = 0;    ///< onsets found

private:
    /// The windows pushed since anything else changed. Beyond the ring's capacity they would only evict each other.
    struct Budget {
        std::uint64_t used = 0;
        std::uint64_t seenPushes = 0;
        int seenPass = 0;
        std::uint64_t seenBlocks = 0;
    };

    void renewBudget() noexcept;
    int refineOnce(int lane, Range range);
    std::optional<int> searchStart(int lane, const Hit& hit) const noexcept;
    float analysisRate() const noexcept;

    HitMap& map;
    core::SerialRing& ring;
    const WindowBlocks& blocks;
    Budget budget;
};

} // namespace bt6::map
