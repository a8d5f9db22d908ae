#pragma once

#include "processor/standalone/StemPass.h"

#include <mutex>

namespace bt6 {

/// In Kit mode, has the loaded file split and analysed once, with the stem worker borrowed from playback, and commits
/// all six lanes together or says why it could not. Under the state lock.
class KitPass {
public:
    KitPass(FileSession& shared, KitPath& kitPath) : session(shared), path(kitPath) {}

    /// Every tick, and whenever the mode or the file has changed.
    void standaloneKitPassIfWanted();

    /// The problems of the last file are not this one's.
    void fileInstalled();

    /// What the last pass committed is gone, and the file is split again once Kit mode wants it.
    void resultLost() noexcept { session.loaded.kitResultPresent = false; }

    /// The user has stopped something, and no pass is to start by itself until Kit mode has been left.
    void suppress() noexcept { suppressed = context.isKitInputMode(); }

    /// Before the worker is prepared again. A pass that is using it stops, and starts over later.
    void yieldWorker();

    /// Whether the committed candidates are still what a pass would find for the lane.
    bool areCandidatesCurrent(int lane) const;

    const KitReport& report() const noexcept { return lastReport; }

private:
    /// What a lane's result depends on.
    struct LaneSettings {
        std::uint64_t analysis = 0;
        float minStrength = 0.0f;
        float detail = 0.0f;

        bool operator==(const LaneSettings&) const = default;
    };

    bool isWanted() const;
    void begin();
    void startOnceWorkerIsReady();
    void start(kitsense::Rsc6&);
    void run(StemPass&, kitsense::Rsc6&, const JobSignals&);
    void finish(KitPassResult);
    void commit(KitPassResult&);
    void claimStemWorker(bool claim);
    map::AnalysisInput kitLaneInput(int lane) const;
    core::PerLane<LaneSettings> laneSettings() const;
    void setKitStatus(KitProblem, const juce::String& detail = {});

    FileSession& session;
    ProcessorContext& context = session.context;
    KitPath& path;

    JobHandle job; ///< null between passes
    std::optional<double> awaitingWorkerSinceMs;
    std::mutex workerInUse;
    bool rerun = false;
    bool suppressed = false;
    core::PerLane<LaneSettings> passSettings;
    KitReport lastReport;
};

} // namespace bt6
