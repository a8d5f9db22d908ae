/*
 * Decides on each poll whether the analysis still matches the document. The signature last
 * analysed is compared with the current one; a mismatch is absorbed, adopted with a fresh pass
 * owed, or answered by a fresh pass at once. The blocks of a step run in a fixed order and build
 * on each other, since an earlier one may set the analysed signature and so settle the matter for
 * those after it. Passes and map changes go through the work interface, while the settling
 * countdown and debts live here.
 */
#include "ara/analysis/DocumentState.h"

#include <utility>

namespace bt6::ara {

void DocumentState::step(const DocumentFacts& facts, DocumentWork& work)
{
    const std::uint64_t signature = facts.signature;
    if (!facts.relevantRegion) {
        if (analysed != 0) {
            work.dropAnalysis();
            forget();
        } else if (!std::exchange(idleLogged, true)) {
            work.noteIdle();
        }
        return;
    }
    idleLogged = false;

    if (analysed == 0) {
        const bool complete = work.laneComplete();
        const bool fits = !(complete && facts.restoredMapMustFit) || work.restoredMapFits();
        // An incomplete map from the host only opens the settling. `documentChanged` then finds
        // nothing analysed but settling on, and adopts the document with a pass owed instead of
        // running one at once.
        if (!bound && facts.mapFromHost) {
            if (complete && fits)
                keepRestoredMap(signature, work);
            else if (complete)
                work.noteRestoredMapRefused(bound, facts.mapFromHost, fits);
            else
                settleAfterFresh = true;
        } else if (complete) {
            work.noteRestoredMapRefused(bound, facts.mapFromHost, fits);
        }
    }

    bool justApplied = false;
    // The question stands first so that the host state's mark is used up even when nothing is
    // analysed yet.
    if (work.takeHostState() && analysed != 0) {
        justApplied = true;
        if (signature == analysed) {
            if (work.laneComplete())
                replan(work);
            else
                adopt(signature, AraPassReason::AfterHostState, work);
        }
    }

    if (signature != analysed && analysed != 0 && settleAfterReplan && settleCountdown > 0 && work.laneComplete())
        absorbWhileSettling(signature, work);

    // Unchanged polls see checks 0, 1 and 2 and wait; the one that sees 3 runs the pass, unless
    // playback or the end of the countdown brings it forward.
    if (freshPassOwed && signature == analysed) {
        const int checks = retryCounter++;
        if (facts.hostPlaying || checks >= checksBeforeOwedPass || settleCountdown <= 1)
            work.runPass(true, {owedReasonKind, 0, 0}, true);
    }

    // Only polls with a matching signature count down, so a document that keeps changing does not
    // settle.
    if (isSettling() && signature == analysed && settleCountdown > 0 && --settleCountdown == 0) {
        settleAfterReplan = settleAfterFresh = false;
        work.markPlaybackSeen();
    }

    if (signature != analysed) {
        documentChanged(facts, justApplied, work);
        return;
    }
    // The put-off pass goes first; a pending coverage check keeps its flag for a later poll.
    if (deferredForKit && !facts.kitMode) {
        work.runPass(true, {AraPassReason::LeftKitMode, 0, 0}, false);
    } else if (coverageCheckPending && !facts.kitMode) {
        coverageCheckPending = false;
        if (!work.coverageComplete())
            work.runPass(false, {AraPassReason::IncompleteCoverage, 0, 0}, false);
    }
}

DocumentState::Pass DocumentState::beginPass(bool fresh, AraPassReason reason, bool settle, bool kitMode) noexcept
{
    // An owed pass outranks one put off by kit mode, and either turns an incremental request into
    // a fresh pass. In kit mode the debt is cleared all the same, because `deferredForKit` carries
    // it on.
    if (!fresh && freshPassOwed) {
        fresh = true;
        reason = {owedReasonKind, 0, 0};
        settle = true;
    } else if (!fresh && deferredForKit && !kitMode) {
        fresh = true;
        reason = {AraPassReason::LeftKitMode, 0, 0};
        settle = false;
    }
    if (fresh) {
        settleAfterReplan = false;
        settleAfterFresh = settle;
        freshPassOwed = false;
        settleCountdown = settle ? settleTicks : 0;
    }
    deferredForKit = kitMode;
    return {fresh, reason, settle};
}

// `bound` stays set, so a restored map is not taken up after the analysis was dropped. Marking the
// idle state as logged spares a second note on the next poll.
void DocumentState::forget() noexcept
{
    analysed = 0;
    settleAfterFresh = freshPassOwed = deferredForKit = coverageCheckPending = false;
    idleLogged = true;
}

void DocumentState::keepRestoredMap(std::uint64_t signature, DocumentWork& work)
{
    analysed = signature;
    bound = true;
    work.keepUncoveredRanges();
    work.carryOverMovedAudio();
    work.noteRestoredMapKept(signature);
    work.refreshRegionSignatures();
    settleAfterReplan = true;
    settleCountdown = settleTicks;
}

// The signature already matches and the map is complete, so an owed fresh pass is cancelled.
void DocumentState::replan(DocumentWork& work)
{
    work.keepUncoveredRanges();
    work.carryOverMovedAudio();
    work.refreshRegionSignatures();
    settleAfterReplan = true;
    settleAfterFresh = false;
    freshPassOwed = false;
    settleCountdown = settleTicks;
    work.noteRestoredMapKept(analysed);
}

void DocumentState::adopt(std::uint64_t signature, std::int32_t reasonKind, DocumentWork& work)
{
    work.resetLiveAnalysis();
    analysed = signature;
    bound = true;
    work.carryOverMovedAudio();
    work.refreshRegionSignatures();
    settleAfterReplan = false;
    settleAfterFresh = true;
    // When several changes are adopted in a row, the first reason is kept, while the wait and the
    // countdown start over with each.
    if (!freshPassOwed)
        owedReasonKind = reasonKind;
    freshPassOwed = true;
    retryCounter = 0;
    settleCountdown = settleTicks;
    work.noteSignatureAdopted(signature);
}

void DocumentState::absorbWhileSettling(std::uint64_t signature, DocumentWork& work)
{
    // Nothing has been altered yet, so the mismatch remains and `documentChanged` handles it in
    // the same step.
    if (!work.regionsMoved(false))
        return;
    analysed = signature;
    work.keepUncoveredRanges();
    work.carryOverMovedAudio();
    work.refreshRegionSignatures();
    settleCountdown = settleTicks;
    work.noteSettledReplan(signature);
}

void DocumentState::documentChanged(const DocumentFacts& facts, bool justApplied, DocumentWork& work)
{
    const std::uint64_t signature = facts.signature;
    const bool moved = settleAfterFresh && analysed != 0 && settleCountdown >= 1 && work.regionsMoved(true);
    // Settling after a fresh pass, a change that only moves what is analysed is taken along.
    const bool fits = settleAfterFresh && (analysed == 0 || (settleCountdown > 0 && moved));
    if (fits && !justApplied) {
        const auto kind = analysed != 0             ? AraPassReason::AbsorbedWhileSettling
                          : facts.editEventsCounted ? AraPassReason::EditedDocument
                                                    : AraPassReason::ChangedDocument;
        adopt(signature, kind, work);
        return;
    }
    if (analysed != 0)
        work.forgetOnsets();
    work.resetLiveAnalysis();
    // The new signature is in place before the pass runs, and the old one goes into the reason, as
    // 0 on a first analysis. Settling is requested here only if host state was just applied, since
    // a fitting change without it has already returned.
    const auto previous = std::exchange(analysed, signature);
    bound = true;
    work.runPass(true,
                 {facts.editEventsCounted ? AraPassReason::EditedDocument : AraPassReason::ChangedDocument,
                  static_cast<std::int64_t>(previous), static_cast<std::int64_t>(signature)},
                 justApplied || fits);
}

} // namespace bt6::ara
