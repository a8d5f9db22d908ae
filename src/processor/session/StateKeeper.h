#pragma once

#include "processor/session/RenderGate.h"
#include "processor/session/SessionRestorer.h"
#include "processor/session/SessionSaver.h"

namespace bt6 {

/// Answers the host's requests to save and restore, on whichever thread they come but the audio thread.
///
/// A restore is complete when it returns. Only under AAX, whose hosts cannot have parameters set from another thread,
/// does it wait for the message thread; a save meanwhile gives back the bytes that are waiting.
///
/// A state that cannot be read changes nothing, and is not lost either: until the user changes something, a save gives
/// back its bytes as they came. The standalone program, its own host, saves the session that goes on instead.
class StateKeeper final : public core::offthreadrestore::RenderGate {
public:
    StateKeeper(ProcessorContext& shared, Loadout& loadout, const StandaloneFilePlayer& standaloneFile)
        : context(shared), trackMap(shared, standaloneFile), saver(shared, loadout, trackMap),
          restorer(shared, loadout, trackMap, standaloneFile)
    {}

    state::PagedBytes save(SavePurpose purpose = SavePurpose::Host);
    /// Not the audio thread. What a save holds less the track's analysis: the sound of the instance.
    std::unique_ptr<state::SessionState> captureSettings() { return saver.captureSettings(); }
    void restore(fmt::ByteSpan block);

    /// Message thread. Every tick. False when no restore was waiting.
    bool applyPendingRestore();

    /// Any thread. The last state that could not be read: what the user is told, and how many there have been.
    struct Refusal {
        juce::String text;
        juce::String reason; ///< what was wrong with it, as the text gives it in brackets
        int count = 0;
    };
    Refusal refusal() const;

    bool isRenderHeld() const noexcept override { return isPending && !context.plugin.isNonRealtime(); }
    int countHeldBlock() noexcept override { return heldBlocks++; }

private:
    struct PendingRestore {
        fmt::Bytes block;
        double queuedAtMs = 0.0;
    };

    using Pending = std::shared_ptr<const PendingRestore>;

    struct RefusedState {
        fmt::Bytes block;
        state::PagedBytes settings; ///< what a save would have given when the block came
    };

    void defer(fmt::ByteSpan block);
    void apply(fmt::ByteSpan block);
    std::optional<state::PagedBytes> refusedBytesIfUnchanged();
    Pending currentPending();
    Pending exchangePending(Pending next);
    void announceAllParameters();

    ProcessorContext& context;
    SavedTrackMap trackMap;
    SessionSaver saver;
    SessionRestorer restorer;

    std::mutex pendingMutex; ///< no other lock is taken under it
    Pending pending;
    std::atomic<bool> isPending{false};
    std::atomic<int> heldBlocks{0};

    mutable std::mutex refusalMutex; ///< no other lock is taken under it
    std::shared_ptr<const RefusedState> refused;
    Refusal lastRefusal;
};

} // namespace bt6
