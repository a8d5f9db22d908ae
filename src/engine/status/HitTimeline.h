#pragma once

#include "engine/status/HitHistoryRing.h"

#include <vector>

namespace bt6::engine {

/// The last minute or two of live mode, for the hit editor to scroll. It begins with a minute of empty cells, and
/// goes on scrolling by the clock when the audio stops coming. Message thread.
class HitTimeline {
public:
    /// Ties a place on the timeline to the monotonic clock.
    struct Anchor {
        std::int64_t position = 0; ///< frames, counting the dropped cells
        double timeMs = 0.0;
        bool fromAudio = false;
    };

    /// Takes in what the ring holds. With `live` it also follows the clock. True when anything changed.
    bool update(HitHistoryRing& ring, int sampleRate, double nowMs, bool live, int blockSize);

    /// Starts afresh from the frame that the ring will record next.
    void restart(HitHistoryRing& ring, int sampleRate, double nowMs);

    const std::vector<map::FeatureColumn>& cells() const noexcept { return frames; }
    const std::vector<map::FinePeaks>& cellValues() const noexcept { return finePeaks; }
    /// Their positions count from the first of `cells`.
    const std::vector<HistoryHit>& events() const noexcept { return hits; }
    /// The cells that have scrolled away before the first of `cells`.
    std::int64_t droppedCells() const noexcept { return dropped; }
    int cellFrames() const noexcept { return cell; }
    /// The end of the timeline as it is shown.
    const Anchor& displayAnchor() const noexcept { return shown; }
    /// Whether audio has arrived since the last reset.
    bool hasAudio() const noexcept { return audioArrived; }
    std::uint64_t updates() const noexcept { return updateCount; }
    std::uint32_t resets() const noexcept { return resetCount; }

private:
    void reset(const HitHistoryRing& ring, double nowMs, std::int64_t startFrame);
    bool followClock(double nowMs, int blockSize);
    void place(const HistoryFrame& frame);
    void place(const HistoryHit& hit);
    bool advanceTo(std::int64_t newHead);
    void resizeCells(std::int64_t count);
    void trim();
    std::int64_t cellsIn(double seconds) const noexcept;
    double cellAt(double timeMs) const noexcept;

    int rate = 44100;
    int cell = 0; ///< 0 until the first reset
    int generation = 0;
    std::vector<map::FeatureColumn> frames;
    std::vector<map::FinePeaks> finePeaks;
    std::vector<HistoryHit> hits;
    std::vector<HitHistoryRecord> pulled;
    std::int64_t dropped = 0;
    std::int64_t head = 0;   ///< the cell of the ring's frame 0
    std::int64_t placed = 0; ///< how many of the ring's frames lie behind
    Anchor sync;
    Anchor shown;
    bool freeRunning = false;
    bool audioArrived = false;
    std::uint64_t updateCount = 0;
    std::uint32_t resetCount = 0;
};

} // namespace bt6::engine
