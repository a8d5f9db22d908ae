#pragma once

#include "format/model/Qub6Model.h"
#include "processor/lanes/LanePublisher.h"
#include "processor/loading/LoadRequests.h"
#include "processor/loading/QubBuild.h"

#include <algorithm>
#include <optional>

namespace bt6 {

/// A lane's main set, as it travels between the lane and the mode store.
struct HeldSet {
    engine::InstrumentPtr instrument;
    std::string path; ///< may name a set that did not load
    fmt::Provenance provenance;
    std::shared_ptr<const fmt::Qub6Model> legacyModel;
};

/// What is known of the main set of each lane. Under the state lock; lanes must exist.
class LaneSets {
public:
    /// A lane's saved set that a restore could not load: the lane is silent until the user picks one.
    struct FailedRestore {
        int lane = 0;
        std::string path;
        QubLoadOutcome outcome;
    };

    struct Details {
        fmt::Provenance provenance;
        std::string previewPath; ///< the editor's working copy, while it plays in place of the lane's set
        bool changed = false;    ///< a load has been aimed at the lane, so the editor does not choose a set for it
    };

    LaneSets(ProcessorContext& shared, LanePublisher& lanePublisher) : context(shared), publisher(lanePublisher) {}

    /// The set that is saved with the lane.
    const state::LaneQubRecord& record(int lane) const { return context.retainedState.laneSets[lane]; }
    /// Empty without a set.
    std::string path(int lane) const { return record(lane).present ? record(lane).path : std::string(); }
    Details& details(int lane) { return lanes[lane]; }
    /// The lane's set as a model, when it is of the legacy format: converted at the first call after the set was
    /// loaded, then kept until the lane loads again; null for a version-6 set, an audio file or one that does not
    /// read. Not the audio thread.
    const std::shared_ptr<const fmt::Qub6Model>& legacyModel(int lane);

    /// Makes a set that the engine now plays the lane's own.
    void commit(int lane, const std::string& setPath, fmt::Provenance provenance);

    /// Plays `incoming`, which may be empty, and returns what the lane had.
    HeldSet exchange(int lane, HeldSet incoming);

    void unloadLane(int lane);
    /// Falls silent but goes on naming its set, so that a session outlives a disk that is not connected.
    void unloadKeepingRecord(int lane);
    void clearLaneRecord(int lane);

    /// The sets of the last restore that did not load, in lane order, until the editor has told the user of them.
    void noteFailedRestore(int lane, const std::string& setPath, const QubLoadOutcome& outcome)
    {
        failedRestores.push_back({lane, setPath, outcome});
    }
    void forgetFailedRestores() { failedRestores.clear(); }
    /// One failure not yet told, `preferredLane`'s when it has one, else the first; the rest wait for their turn.
    std::optional<FailedRestore> takeFailedRestore(int preferredLane)
    {
        if (failedRestores.empty())
            return std::nullopt;
        auto told = std::ranges::find(failedRestores, preferredLane, &FailedRestore::lane);
        if (told == failedRestores.end())
            told = failedRestores.begin();
        auto taken = std::move(*told);
        failedRestores.erase(told);
        return taken;
    }

    /// Brings the instruments of all lanes and stacks to the session's rate.
    void prepareForSessionRate();

    /// Writes a line to the log when a load has been asked for since the last.
    void traceLaneCounters();

    LoadRequests requests;

private:
    void silence(int lane);

    ProcessorContext& context;
    LanePublisher& publisher;
    core::PerLane<Details> lanes;
    std::vector<FailedRestore> failedRestores;
    core::PerLane<std::shared_ptr<const fmt::Qub6Model>> legacyModels;
    core::PerLane<bool> legacyLooked{}; ///< the lane's set has been looked at since it was loaded
    std::uint32_t tracedRequests = 0;
};

} // namespace bt6
