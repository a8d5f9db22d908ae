#pragma once

#include "core/FixedList.h"
#include "core/Lane.h"

#include <cstdint>
#include <span>
#include <vector>

namespace bt6::engine {

/// Tells whether a soft candidate on one lane is only the bleed of a louder hit on another, such as a tom in the
/// kick's signal. For that it keeps every lane's recent peaks and hits on one timeline.
///
/// Audio thread. `prepare` is not. Lanes outside 0..5 are ignored.
class CrossLaneState {
public:
    /// Peaks are kept for each stretch of this many samples.
    static constexpr int binLength = 256;

    /// Candidates of this velocity or more are never bleed.
    static constexpr float bleedVelocityLimit = 0.45f;

    struct Candidate {
        int lane = 0;
        std::int64_t position = 0;
        float level = 0.0f;
        float ownPeak = 0.0f;   ///< of its own lane, at the candidate
        float kickGate = -1.0f; ///< snare only: from 0 to below 0.55, the kick counts as a source too
        float velocity = 0.0f;
    };

    enum class Bleed {
        No,
        Yes,
        Undecided ///< a loud source lane may yet report a hit at that moment
    };

    struct Finding {
        Bleed bleed = Bleed::No;
        float sourcePeak = 0.0f;
        int sourceLane = -1;
    };

    void prepare(double sampleRate, std::int64_t binsPerLane);
    void reset() noexcept;

    /// Starts the next block, which follows the last one on the timeline.
    void beginBlock(int length) noexcept;
    std::int64_t blockStart() const noexcept { return start; }
    std::int64_t blockEnd() const noexcept { return end; }

    /// Once per lane and block. Input shorter than the block counts as silence from there on.
    void recordPeaks(int lane, std::span<const float> left, std::span<const float> right) noexcept;

    /// A hit of the lane, whether or not it then passes the bleed check. One already recorded at that position is
    /// recorded once.
    void recordHit(int lane, std::int64_t position) noexcept;

    /// The peak of a hit that passed.
    void recordLevel(int lane, float peak) noexcept;

    /// The lane has reported its hits up to this position.
    void raiseLastHit(int lane, std::int64_t position) noexcept;

    /// The largest peak of the bins that touch [from, to) and are still kept.
    float peakInRange(int lane, std::int64_t from, std::int64_t to) const noexcept;

    /// From 3 ms before to 20 ms after.
    float peakAround(int lane, std::int64_t position) const noexcept;

    Finding checkBleed(const Candidate& candidate) const noexcept;

private:
    struct LaneHistory {
        std::int64_t lastBin = -1;
        std::int64_t lastHit = -1;
        core::FixedList<std::int64_t, 16> hits;
        core::FixedList<float, 8> levels;

        bool isAboveUsualLevel(float peak) const noexcept;
    };

    std::size_t slotOf(int lane, std::int64_t bin) const noexcept { return lane * binCount + bin % binCount; }
    std::int64_t samples(double seconds) const noexcept;
    Finding checkSource(const Candidate& candidate, core::Lane source) const noexcept;

    double rate = 44100.0;
    std::int64_t binCount = 0;
    std::vector<float> bins;
    core::PerLane<LaneHistory> histories;
    std::int64_t start = 0;
    std::int64_t end = 0;
};

} // namespace bt6::engine
