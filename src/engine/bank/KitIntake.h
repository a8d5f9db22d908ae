#pragma once

#include "engine/LaneInputSet.h"
#include "engine/RestingInput.h"
#include "engine/scan/WindowJudge.h"
#include "models/kitsense/KitSenseEngine.h"

namespace bt6::engine {

/// Feeds the kit model and turns what it finds into the lanes' candidates. Audio thread.
class KitIntake {
public:
    /// Not the audio thread.
    void prepare(double sampleRate, int blockSize) { restingMain.prepare(sampleRate, blockSize); }
    void reset() noexcept { restingMain.reset(); }

    /// One segment. Outside kit mode the model hears only its side channel.
    void feed(const LaneInputSet& inputs, const ScanBlock& segment, bool kitMode) noexcept;
    /// Where playback jumps, before the streams are reset: the model hears its run out
    /// (`KitSenseEngine::finishRun`), and the candidates that `takeCandidates` gives then are the run's own.
    void hearRunOut() noexcept;

    /// None when the model has not judged this segment. Valid until the next call.
    std::optional<std::span<const ModelCandidate>> takeCandidates(int lane) noexcept
    {
        if (!hasResults)
            return std::nullopt;
        return takeResults(lane);
    }

    kitsense::KitSenseEngine model;

private:
    std::span<const ModelCandidate> takeResults(int lane) noexcept;
    bool feedStems(const LaneInputSet& inputs, const core::PerLane<ConstStereoSpan>& stems,
                   const ScanBlock& segment) noexcept;

    RestingInput restingMain; ///< the model hears the input without its DC offset, as the separator does
    bool hasResults = false;
    bool heardOut = false; ///< the results are those of a run heard out, which ended at `segmentEnd`
    std::int64_t segmentEnd = 0;
    core::FixedList<ModelCandidate, kitsense::stemQueueCapacity> candidates;
};

} // namespace bt6::engine
