#pragma once

#include <cstdint>

namespace bt6::ara {

/// Why a document pass runs. The signatures are those of the document before and after, when it changed.
struct AraPassReason {
    enum Kind : std::int32_t {
        Incremental = 0,        ///< changed sources, a retry of failed reads, a lane's new settings
        EditedDocument = 1,     ///< the document changed on a tick with edit events
        ChangedDocument = 2,    ///< the document changed without them
        LeftKitMode = 3,        ///< the pass that kit mode put off
        IncompleteCoverage = 4, ///< after a switch of the current lane
        Redetect = 5,           ///< the user asked
        AfterHostState = 6,
        AbsorbedWhileSettling = 7,
    };

    std::int32_t kind = Incremental;
    std::int64_t previous = 0;
    std::int64_t current = 0;
};

/// What the poll saw of the document and the instance, for one step of `DocumentState`.
struct DocumentFacts {
    /// Of the document as the track's analysis sees it now.
    std::uint64_t signature = 0;
    /// The host reported edit events since the last poll.
    bool editEventsCounted = false;
    /// A region of the document plays on the instance's track.
    bool relevantRegion = false;
    /// The track map came with the host's state or from another instance of the track.
    bool mapFromHost = false;
    /// Such a map is kept only where its hits lie in the regions: the instance plays regions of its own, or took
    /// over the record of a track that went.
    bool restoredMapMustFit = false;
    bool hostPlaying = false;
    bool kitMode = false;
};

/// What a step asks of the track's analysis and has it do. The step asks only when it needs an answer, since what
/// it had done by then may change it.
class DocumentWork {
public:
    virtual ~DocumentWork() = default;

    /// @name Asked
    /// @{
    /// The current lane's analysis covers the whole track.
    virtual bool laneComplete() = 0;
    /// Every hit of the restored map lies near a region, and the map is as long as the regions.
    virtual bool restoredMapFits() = 0;
    /// Every lane's analysis covers the whole track.
    virtual bool coverageComplete() = 0;
    /// The regions play the analysed audio elsewhere than the track map has it. `afterFreshPass` counts a region
    /// that is new.
    virtual bool regionsMoved(bool afterFreshPass) = 0;
    /// The host's state brought a track map along since the last step. Asking forgets it.
    virtual bool takeHostState() = 0;
    /// @}

    /// @name Done
    /// @{
    /// The track has no region left: the analysis and the hits outside the document go.
    virtual void dropAnalysis() = 0;
    /// What the instance heard itself gives way to the host's audio.
    virtual void resetLiveAnalysis() = 0;
    /// The stretches of the timeline that no region plays stay as they are analysed.
    virtual void keepUncoveredRanges() = 0;
    /// The hit edits go along with audio that moved on the timeline.
    virtual void carryOverMovedAudio() = 0;
    /// The session learns which stretches play what, and analyses again what changed.
    virtual void refreshRegionSignatures() = 0;
    /// The lanes forget the onsets that they remembered of the old arrangement.
    virtual void forgetOnsets() = 0;
    virtual void runPass(bool fresh, AraPassReason reason, bool settle) = 0;
    /// The document has settled: the map counts as heard in playback.
    virtual void markPlaybackSeen() = 0;
    /// @}

    /// @name For the log
    /// @{
    virtual void noteIdle() = 0;
    virtual void noteRestoredMapKept(std::uint64_t signature) = 0;
    virtual void noteRestoredMapRefused(bool bound, bool wanted, bool fits) = 0;
    virtual void noteSettledReplan(std::uint64_t signature) = 0;
    virtual void noteSignatureAdopted(std::uint64_t signature) = 0;
    /// @}
};

/// Where the track's analysis stands against the host's document: which state of the document it belongs to, how
/// long the document is left to settle after a change, and which pass is owed. `step` is the poll's decision.
///
/// Message thread.
struct DocumentState {
    /// Polls that a document is left to settle after a replan or a fresh pass.
    static constexpr int settleTicks = 30;
    /// Polls that an owed fresh pass waits for the host to stop changing the document, unless the host plays.
    static constexpr int checksBeforeOwedPass = 3;

    /// The signature of the document that the analysis belongs to; 0 for none.
    std::uint64_t analysed = 0;
    /// The analysis has been tied to the document once: a restored map is no longer taken up.
    bool bound = false;
    /// Settling after a replan, which kept the analysis: a change meanwhile is absorbed where the audio only moved.
    bool settleAfterReplan = false;
    /// Settling after a fresh pass or a restore: a change meanwhile is adopted, and a fresh pass owed.
    bool settleAfterFresh = false;
    int settleCountdown = 0;
    bool freshPassOwed = false;
    std::int32_t owedReasonKind = AraPassReason::Incremental;
    /// Polls that the owed pass has waited.
    int retryCounter = 0;
    /// Kit mode put a pass off.
    bool deferredForKit = false;
    /// The current lane moved: its coverage is checked at the next quiet poll.
    bool coverageCheckPending = false;
    /// The missing region has been logged.
    bool idleLogged = false;

    /// One poll's step from the document's state.
    void step(const DocumentFacts& facts, DocumentWork& work);

    bool isSettling() const noexcept { return settleAfterReplan || settleAfterFresh; }

    /// What a document pass runs as, once an owed or put-off pass has been folded into it.
    struct Pass {
        bool fresh = false;
        AraPassReason reason;
        bool settle = false;
    };
    /// A document pass starts: a fresh one restarts the settling, and in kit mode it is put off.
    Pass beginPass(bool fresh, AraPassReason reason, bool settle, bool kitMode) noexcept;
    /// The analysis has been dropped.
    void forget() noexcept;

private:
    void keepRestoredMap(std::uint64_t signature, DocumentWork& work);
    void replan(DocumentWork& work);
    void adopt(std::uint64_t signature, std::int32_t reasonKind, DocumentWork& work);
    void absorbWhileSettling(std::uint64_t signature, DocumentWork& work);
    void documentChanged(const DocumentFacts& facts, bool justApplied, DocumentWork& work);
};

} // namespace bt6::ara
