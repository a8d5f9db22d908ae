#pragma once

#include "core/FixedList.h"
#include "models/decision/DrumClass.h"
#include "models/decision/RecentEntries.h"
#include "models/modelset/KitModelSet.h"

namespace bt6::kitsense {

/// What the two networks have said lately, and the peaks in it. A peak shows only once the next frame is in, so
/// every question is about `judgedFrame()`, the one before the newest.
class FrameEvidence {
public:
    /// The onset network's own hits come at `candidateThresholds`. `frameBefore` holds its probabilities just before
    /// frame 0.
    FrameEvidence(const StemValues& candidateThresholds, const StemValues& frameBefore) noexcept;

    void add(const StemValues& onsets, const ClassValues& lanes) noexcept;

    /// -1 after the first frame.
    std::int64_t judgedFrame() const noexcept { return newestFrame - 1; }

    /// The stems in which the onset network has a hit.
    const core::FixedList<int, stemCount>& candidateStems() const noexcept { return candidatesNow; }
    float probability(int stem) const noexcept { return row(judgedFrame())[stem]; }
    /// The highest onset probability from `framesBack` before the judged frame to the newest.
    float highestOfStem(int stem, int framesBack) const noexcept;
    float highestOfClass(int drumClass) const noexcept;
    /// The stronger of the two networks' word on the newest frame; 1 is about a clear hit.
    float combinedEvidence(int drumClass) const noexcept;

    /// Candidates in the `span` frames before the judged one.
    int candidatesOfClass(int drumClass, int span) const noexcept;
    int candidatesOfAllStems(int span) const noexcept { return allCandidates.countBefore(judgedFrame(), span); }
    /// Whether the frame network has lately heard at least a quarter as many hits as there were candidates.
    bool lanePeakShareOk(int drumClass) const noexcept;

    kitmodels::HitFeatures features(int drumClass) const noexcept;

private:
    static constexpr int rowWidth = stemCount + classCount;
    static constexpr int evidenceFrames = 1000;
    using Row = std::array<float, rowWidth>;

    struct ClassRecord {
        RecentEntries<float, evidenceFrames> onsetEvidence;
        RecentEntries<float, evidenceFrames> laneEvidence;
        RecentFrames<64> framePeaks;
        RecentFrames<512> candidates;
        RecentFrames<256> lanePeaks;
    };

    const Row& row(std::int64_t frame) const noexcept { return rows[frame & 3]; }
    bool peaksAt(std::int64_t frame, int column, double threshold) const noexcept;
    void findFramePeaks() noexcept;
    void findCandidates() noexcept;
    void findLanePeaks() noexcept;
    void recordEvidence() noexcept;

    StemValues thresholds;
    std::array<Row, 4> rows{}; ///< Onset probabilities, then class values.
    std::int64_t newestFrame = -1;
    std::array<ClassRecord, classCount> classes;
    RecentFrames<256> allCandidates;
    core::FixedList<int, stemCount> candidatesNow;
};

} // namespace bt6::kitsense
