#pragma once

#include "ara/analysis/AraJobRunner.h"
#include "ara/analysis/AraTasks.h"
#include "ara/analysis/ChangedSourceWatch.h"
#include "ara/analysis/CurvePoll.h"
#include "ara/analysis/DocumentPass.h"
#include "ara/analysis/DocumentState.h"
#include "ara/plan/DocumentPlan.h"
#include "ara/plan/DocumentPruning.h"
#include "ara/plan/RegionIdentity.h"
#include "map/analysis/LaneCommit.h"

namespace bt6::ara {

class InstanceBinding;

/// The background analysis of an instance's host track: it decides from the document's state on every poll what
/// must be analysed again, plans the track lane by lane, and has its `DocumentPass` run one reader job per planned
/// stretch on the instance's job runner and take each result into the track map as it arrives. It is the
/// `DocumentWork` through which a step of the document's state asks and acts.
///
/// Message thread. A member that names another thread says so.
class AraAnalysis final : private DocumentWork {
public:
    explicit AraAnalysis(InstanceBinding& binding);
    ~AraAnalysis() override;

    /// @name The runner
    /// @{
    /// Makes it once the instance has a document.
    void ensureJobRunner();
    AraJobRunner* jobRunner() noexcept { return runner.get(); }
    /// Stops and joins the running job; no callback of any job runs afterwards.
    void stopJobs();
    /// @}

    /// @name The poll
    /// @{
    /// Sources whose signal the host changed are analysed again where the track plays them.
    void followChangedSources();
    /// What the edit events since the last poll were, for the log. Returns whether there were any.
    bool summariseEditEvents();
    /// One step of the track's analysis from the document's state: what the poll saw, given to `DocumentState::step`.
    void advanceDocumentState(bool editEventsCounted);
    /// Sources that could not be read are tried again once one of them can be.
    void retryUnreadableSources();
    /// Refinement that gave way to the host's playback runs once the host has been quiet a while.
    void refineWhenIdle();
    /// @}

    /// The track's regions as every collector finds them.
    CollectedRegions collectRegions() const;
    /// The map session's finishing work on the track.
    AraTasks& tasks() noexcept { return sessionTasks; }
    /// The track map's curves and hit windows of the track.
    CurvePoll& curves() noexcept { return curvePoll; }

    /// A number that changes whenever anything that matters to the track's analysis changes.
    std::uint64_t documentSignature() const;

    /// Brings the track map's analysis up to date with the document. `fresh` first takes the analysis along to the
    /// new arrangement and forgets what the document no longer holds. `settle` lets the document settle after it.
    void runDocumentPass(bool fresh, AraPassReason reason, bool settle);
    /// The lane's detection settings changed: its analysis is redone everywhere.
    void rerunLaneAfterSettingsChange(int lane);
    /// The user's re-detect: a fresh pass over the whole track.
    bool redetectDocument();

    /// @name The track's regions against the analysis
    /// @{
    /// Takes the hit edits along with audio that moved on the timeline.
    void carryOverMovedAudio(const CollectedRegions& collected, bool keep);
    /// Tells the session which stretches play what, so that it analyses again what changed.
    void refreshRegionSignatures(bool keep);
    /// @}

    /// Any thread. The host's state brought a track map along.
    void noteHostStateApplied() noexcept { hostStateApplied.store(true); }
    /// The instance switched its current lane outside kit mode; the track map's lanes swapped with it.
    void noteLaneSwitched(int fromLane, int toLane) noexcept
    {
        pass.followLaneSwap(fromLane, toLane);
        document.coverageCheckPending = true;
    }
    /// A task of the session gave way to the host's playback.
    void noteIdleRefineWanted() noexcept { idleRefinePending = true; }
    /// At the end of each poll: whether this instance analyses its track at all.
    /// Until the engine plays the analysis: the jobs have answered and the hits are measured.
    void publishAwaited(bool analysing) noexcept;
    /// Any thread. The track's analysis is under way, or has not been looked at yet: an offline render waits for it.
    bool isAwaited() const noexcept { return awaited.load(); }
    /// At the start of every poll, with the document's count of ended edits. What the poll before saw is taken in
    /// from now on: the whole tick that it began has run since, the publication of the plan that it made included.
    void notePollStart(int documentEdits) noexcept;
    /// Any thread. The plan that this instance plays does not follow the document yet: the document has ended an edit
    /// that the analysis has not taken in, as when the host moved a clip a moment ago, or the pass that it began is
    /// under way. An offline render waits for it.
    bool isBehindDocument(int documentEdits) const noexcept
    {
        return analysesTrack.load() && (editsTakenIn.load() != documentEdits || awaited.load());
    }

    /// @name What the tests read; the product reads only `outstandingJobs`
    /// @{
    std::uint64_t analysedSignature() const noexcept { return document.analysed; }
    bool trackBound() const noexcept { return document.bound; }
    int outstandingJobs() const noexcept { return pass.outstandingJobs(); }
    std::int64_t passSerial() const noexcept { return pass.passSerial(); }
    bool isSettling() const noexcept { return document.isSettling(); }
    bool deferredInKitMode() const noexcept { return document.deferredForKit; }
    bool retryIsPending() const noexcept { return pass.retryIsPending(); }
    const std::vector<std::string>& retrySourceIds() const noexcept { return pass.retrySourceIds(); }
    std::int64_t retryPassCount() const noexcept { return pass.retryPassCount(); }
    std::int64_t completedPasses() const noexcept { return pass.completedPasses(); }
    /// @}

private:
    /// @name What a step of the document's state asks and has done
    /// @{
    bool laneComplete() override;
    bool restoredMapFits() override;
    bool coverageComplete() override;
    bool regionsMoved(bool afterFreshPass) override;
    bool takeHostState() override { return hostStateApplied.exchange(false); }
    void dropAnalysis() override;
    void resetLiveAnalysis() override;
    void keepUncoveredRanges() override;
    void carryOverMovedAudio() override { carryOverMovedAudio(collectRegions(), true); }
    void refreshRegionSignatures() override { refreshRegionSignatures(true); }
    void forgetOnsets() override;
    void runPass(bool fresh, AraPassReason reason, bool settle) override { runDocumentPass(fresh, reason, settle); }
    void markPlaybackSeen() override;
    void noteIdle() override;
    void noteRestoredMapKept(std::uint64_t signature) override;
    void noteRestoredMapRefused(bool bound, bool wanted, bool fits) override;
    void noteSettledReplan(std::uint64_t signature) override;
    void noteSignatureAdopted(std::uint64_t signature) override;
    /// @}

    /// Whether a region plays on the instance's track.
    RegionFilter coveredRegions() const;
    /// Only the sources that the track plays count: it covers tracks or regions of its own.
    bool filtersSources() const;
    std::int64_t instance() const;

    InstanceBinding& binding;

    DocumentState document;
    bool idleRefinePending = false;
    std::atomic<bool> hostStateApplied{false};
    std::atomic<bool> awaited{true};
    std::atomic<bool> analysesTrack{false};
    int editsSeen = -1;
    std::atomic<int> editsTakenIn{-1};

    ChangedSourceWatch changedSources;
    RegionIdTable regionIds;
    AraTasks sessionTasks{binding, *this};
    CurvePoll curvePoll{binding, *this};
    DocumentPass pass{binding, *this};

    // Last: it goes first, and with it every callback that could still reach the members above.
    std::unique_ptr<AraJobRunner> runner;
};

} // namespace bt6::ara
