#pragma once

#include "processor/diagnostics/HitLog.h"
#include "processor/loading/LaneInstaller.h"

namespace bt6 {

namespace core {
struct DropQubBuild;
}

/// The road of a set into a lane: the request, the build on the load thread, the alignment of the track's hits with
/// it, there too, and the install on the message thread if the load is still wanted by then. Under the state lock.
class LaneLoader {
public:
    using Callback = std::function<void(const QubLoadOutcome&)>;

    struct Collaborators {
        LoadRequests& requests;
        MapLink& mapLink;
        CurrentLane& currentLane;
        UnsavedSets& unsaved;
        LaneInstaller& installer;
        diag::HitLog& hitLog;
    };

    LaneLoader(ProcessorContext& shared, Collaborators collaborators) : context(shared), with(collaborators) {}

    /// The callback runs on the message thread, under the state lock: later, or at once for a lane that does not exist.
    /// It never runs for a load that a newer one, a restore or a change to or from kit mode has overtaken.
    void loadQubAsync(LaneLoad load, Callback callback = {});

    /// Builds and installs on the calling thread. With `asPreview` the lane goes on naming its own set. Refused while
    /// the standalone program exports, which renders the lanes as they were when it began.
    QubLoadOutcome loadQubNow(int lane, const std::string& path, bool asPreview = false);

    /// `loadQubNow` with the build on the load thread, for a set file that was written again: the lane keeps its
    /// settings. The callback runs as for `loadQubAsync`; a set built while the standalone program exports goes in
    /// once the export has ended, as a load does.
    void reloadQubAsync(int lane, std::string path, Callback callback);

    /// Makes a lane's set again from the audio files that were once dropped on it, and loads it.
    void selfHealDropQub(int lane, std::vector<std::string> sources);

    /// Every tick. Goes on with the loads that an export held back, once it has ended, and lets the track map measure
    /// again after loads that have ended without an install.
    void noticeEndedLoads();

    /// Whether a set waits for the standalone export to end before it goes in.
    bool isHoldingForExport() const noexcept { return !heldForExport.empty(); }

private:
    struct Job {
        LaneLoad load;
        LoadRequests::Ticket ticket;
        bool kit = false;
        Callback callback;
        QubBuild build;
        double requestedAtMs = 0.0;
        double buildMs = 0.0;
        double prepareMs = 0.0;
        std::shared_ptr<map::Ga6> measured;
        int retries = 0;
        bool reload = false;
    };

    Job begin(LaneLoad load, Callback callback);
    bool isWanted(const Job& job);
    void prepareQubHandover(Job job);
    void installReload(Job job);
    void checkMeasurement(Job job, double measuredMs);
    void install(Job job);
    void installHealed(Job job, const core::DropQubBuild& drop, std::size_t sourceCount);

    ProcessorContext& context;
    const Collaborators with;
    std::vector<Job> heldForExport;
};

} // namespace bt6
