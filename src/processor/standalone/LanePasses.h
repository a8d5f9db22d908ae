#pragma once

#include "map/analysis/LaneCommit.h"
#include "map/analysis/LaneRender.h"
#include "processor/standalone/FileSession.h"

namespace bt6 {

/// The later analyses of the loaded file's one lane. Only the first of the three makes the user wait.
/// Under the state lock.
class LanePasses {
public:
    explicit LanePasses(FileSession& shared) : session(shared) {}

    DetectionWatch::Analyser readiness() const;

    /// Analyses the whole lane again, because what it detects on has changed.
    void runPreRepass(int lane);

    /// Every tick. Fetches the capture windows that hits lack, once for each lane, pass and restored state, and again
    /// after a fill that was stopped before it delivered.
    void pollWindowFill();

    /// Where the track map's finish jobs get the file. Null while it is not the map's source.
    std::shared_ptr<const map::finish::Fsa6> makeFinishSource(int lane);

    /// The analysis has moved along with the user's work, and its strokes are measured as the new lane measures them.
    void followLane(int fromLane, int toLane);

    /// Stops the window fill, and gives back what a pass has reserved.
    void cancel();

    /// Drops the result of the pass over the whole lane and gives back what it reserved; the window fill goes on.
    void cancelRepass();

    /// The loaded audio now runs at another rate, and the map's hits have lost their capture windows with the old one:
    /// what runs at the old rate stops, and the next tick fetches the windows again at the new rate, so that the hits
    /// are measured again and play where they played before.
    void followNewRate();

private:
    /// Runs on the pool; `onResult` follows on the message thread, under the state lock.
    void analyse(int lane, map::AnalysisInput, map::RenderOptions, std::function<void(map::PreChainResult&)> onResult);

    void finishRepass(const JobHandle&, const map::PreChainResult&);
    map::finish::FinishWindow wholeFile() const;
    bool startFinishTask(map::AnalysisTask);
    bool hasAnalysedFile() const noexcept;

    FileSession& session;
    ProcessorContext& context = session.context;

    std::optional<map::LaneRangeRequest> repassRange;
    std::shared_ptr<std::atomic<bool>> fillCancel; ///< null while no fill runs
    /// What the last window fill was asked for. A lane's hits change wholesale with a new pass or a restored state,
    /// whose pass counter may be the one that the last fill ran for.
    struct FillKey {
        int lane = -1;
        int pass = -1;
        std::uint32_t restores = 0;

        bool operator==(const FillKey&) const = default;
    };
    FillKey lastFill;
};

} // namespace bt6
