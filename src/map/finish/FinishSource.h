#pragma once

#include "map/analysis/AnalysisInput.h"
#include "map/analysis/AnalysisTask.h"
#include "map/finish/FinishWindow.h"
#include "map/pcm/StretchSource.h"

#include <cstdint>

namespace bt6::map::finish {

/// Who analyses a lane's windows; also the kind under which the throughput of its jobs is remembered.
enum class SourceKind : std::int32_t {
    Local = 0,     ///< the job pulls the audio and analyses it itself
    HostAudio = 1, ///< the host's audio, analysed by the analysis jobs
    File = 2,      ///< the standalone program's file, analysed by its lane passes
};

/// Fsa6, the finish source: where a lane's finish jobs get their audio. Never changed once shared.
///
/// With a local record the job pulls the audio and analyses it itself. With a delegated one it hands out tasks.
struct Fsa6 {
    /// The windows in a range for which there is audio. On the job's thread.
    fn::Fn<bool(Range range, std::vector<FinishWindow>& windows, const std::atomic<bool>* cancel)> planner;
    AudioPull pull;
    std::uint64_t sourceKey = 0; ///< names the audio, for the cache
    dsp::ChannelStripSettings preChain;
    float hatThreshold = 0.15f;

    SourceKind kind = SourceKind::Local;

    /// The lane's windows. On the message thread, like `taskSink`.
    fn::Fn<bool(std::vector<FinishWindow>& windows)> delegatedPlanner;
    AnalysisInput preparedInput;
    fn::Fn<bool(AnalysisTask task)> taskSink; ///< false when it refuses the task

    /// The kind under which `ThroughputRegistry` keeps the speed of its jobs.
    int throughputKind() const noexcept { return static_cast<int>(kind); }

    bool isDelegated() const noexcept { return kind != SourceKind::Local && delegatedPlanner && taskSink; }
    bool isUsable() const noexcept { return isDelegated() || (planner && pull); }
};

} // namespace bt6::map::finish
