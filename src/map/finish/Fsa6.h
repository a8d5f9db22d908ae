#pragma once

#include "map/analysis/AnalysisInput.h"
#include "map/finish/Fst6.h"
#include "map/finish/Fwk6.h"
#include "map/pcm/StretchSource.h"

namespace bt6::map {

/// One finish window for the owner of the audio to analyse.
struct AnalysisTask {
    std::uint8_t lane = 0;
    finish::FinishWindow window;
    AnalysisInput input;
    std::shared_ptr<std::atomic<bool>> cancel;
    std::shared_ptr<finish::Fwk6> timer;

    /// To be called once, on the message thread: with `finish::resultFromLane`, or with null when there is no result.
    fn::Fn<void(std::shared_ptr<const finish::Fst6>)> completion;
};

namespace finish {

/// Where a lane's finish jobs get their audio. Never changed once shared.
///
/// With a local record the job pulls the audio and analyses it itself. With a delegated one it hands out tasks.
struct Fsa6 {
    static constexpr int localKind = 0;

    /// The windows in a range for which there is audio. On the job's thread.
    fn::Fn<bool(Range range, std::vector<FinishWindow>& windows, const std::atomic<bool>* cancel)> planner;
    AudioPull pull;
    std::uint64_t sourceKey = 0; ///< names the audio, for the cache
    dsp::ChannelStripSettings preChain;
    float hatThreshold = 0.15f;

    int kind = localKind; ///< also that of its throughput

    /// The lane's windows. On the message thread, like `taskSink`.
    fn::Fn<bool(std::vector<FinishWindow>& windows)> delegatedPlanner;
    AnalysisInput preparedInput;
    fn::Fn<bool(AnalysisTask task)> taskSink; ///< false when it refuses the task

    bool isDelegated() const noexcept { return kind != localKind && delegatedPlanner && taskSink; }
    bool isUsable() const noexcept { return isDelegated() || (planner && pull); }
};

} // namespace finish
} // namespace bt6::map
