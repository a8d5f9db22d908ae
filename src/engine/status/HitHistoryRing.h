#pragma once

#include "core/threads/SpscRing.h"
#include "engine/scan/LaneAnalysis.h"

#include <variant>

namespace bt6::engine {

struct HistoryFrame {
    std::int64_t index = 0; ///< counted since the history was cleared
    map::FeatureColumn frame;
    map::FinePeaks finePeaks{};
    std::int64_t blockTimeUs = -1; ///< when its block was rendered
};

struct HistoryHit {
    std::int64_t position = 0; ///< the end of its window, in frames
    float velocity = 0.0f;
    int onsetIndex = -1;
};

struct HitHistoryRecord {
    std::variant<HistoryFrame, HistoryHit> content;
    int generation = 0;
};

/// Carries what a lane hears in live mode, where there is no timeline, from the audio thread to a `HitTimeline`.
class HitHistoryRing {
public:
    /// @name Audio thread. Or another thread while that is held out
    /// @{

    /// Clears the history unless both are as they were.
    void prepare(int sampleRate, int decimation) noexcept;
    void clear() noexcept;
    /// The monotonic time of the block to come.
    void setBlockTime(std::int64_t micros) noexcept { blockTimeUs = micros; }
    void record(const LaneAnalysis& analysis) noexcept;
    /// @}

    /// @name Any thread.
    /// @{
    int cellFrames() const noexcept { return framesPerCell; }
    /// Rises whenever the history is cleared; older records are then void.
    int generation() const noexcept { return currentGeneration; }
    std::int64_t frameCount() const noexcept { return framesRecorded; }

    std::atomic<bool> enabled{true};
    std::atomic<std::uint64_t> dropped{0};
    /// @}

    core::SpscRing<HitHistoryRecord, 4096> records;

private:
    void push(const std::variant<HistoryFrame, HistoryHit>& content) noexcept;

    int rate = 0;
    std::atomic<int> framesPerCell{dsp::hopLength};
    std::atomic<int> currentGeneration{0};
    std::atomic<std::int64_t> framesRecorded{0};
    std::int64_t laneToHistory = 0;
    std::int64_t blockTimeUs = 0;
};

} // namespace bt6::engine
