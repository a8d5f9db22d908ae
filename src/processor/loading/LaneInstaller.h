#pragma once

#include "processor/loading/CurrentLane.h"
#include "processor/loading/UnsavedSets.h"
#include "processor/modes/StripEnvironment.h"

namespace bt6 {

/// One set on its way into a lane.
struct LaneLoad {
    int lane = 0;
    std::string path;
    QubLoadOrigin origin = QubLoadOrigin::Restore;
    int articulation = 0; ///< the one to select if the set has it; with 0, a restore keeps the lane's
    std::shared_ptr<const params::LaneSnapshot> laneSettings; ///< for a user's load; null starts afresh
    bool isPreview = false;                                   ///< it is played, but the lane goes on naming its own set
};

/// The last step of every load: gives a built set to the engine and brings the lane's settings in line with it, with
/// the audio thread held out so that no block hears the one without the other. Under the state lock.
class LaneInstaller {
public:
    struct Collaborators {
        const InputModeState& modes;
        LanePublisher& publisher;
        MapLink& mapLink;
        ParameterSync& sync;
        LaneSets& sets;
        CurrentLane& currentLane;
        UnsavedSets& unsaved;
        StripEnvironment& strips;
        TomSplitFitter& tomFitter;
    };

    LaneInstaller(ProcessorContext& shared, Collaborators collaborators) : context(shared), with(collaborators) {}

    /// The lane must exist. A failed build leaves it playing what it did.
    /// `measured` has the track's hits aligned with this very instrument, or is null.
    ///
    /// It brings the build to the session's rate and learns its detector, although the load thread has done both:
    /// a healed drop and `LaneLoader::loadQubNow` come here straight from the build, and the rate or the detector's
    /// settings may have changed since. On a build that is ready each is a check that changes nothing; only a copy made
    /// for a new rate, or a detector whose settings have changed, is learnt here, on the message thread.
    QubLoadOutcome handOverQub(const LaneLoad& load, QubBuild build, map::Ga6* measured = nullptr);

    /// For a set that was loaded into the store, and whose lane has become live meanwhile. Says whether it has set the
    /// lane's layer levels.
    bool installParkedSet(int lane, HeldSet set);

    /// Sets the lane's faders from its instrument, and its trims to 0.
    void applyLayerDefaults(int lane);

    /// The same for a lane that still has to take its levels, but it keeps what the user has moved.
    /// False when there was nothing to do.
    bool mergeLayerDefaults(int lane);

    /// The articulation that a load selects; 0 when it leaves the lane's alone.
    static int articulationFor(const LaneLoad& load, const Instrument& instrument);

private:
    void noteFailure(const LaneLoad& load);
    void adoptSettings(const LaneLoad& load, int articulation);
    void startLaneAfresh(const LaneLoad& load, int articulation);
    void record(const LaneLoad& load, fmt::Provenance provenance);
    void writeLevelsAndTrims(int lane);

    ProcessorContext& context;
    const Collaborators with;
};

} // namespace bt6
