/*
 * Checks how DocumentState turns one poll of the document into orders for the analysis. A step
 * gets the facts about the document and a DocumentWork, asks the work questions and orders actions
 * from it, and changes its own fields. RecordedWork answers as a case sets it and lists the
 * orders, so no analysis runs. A table covers single steps from a prepared state; two further
 * tests run several calls on one state, where each result depends on the calls before it.
 */
#include "ara/analysis/DocumentState.h"

#include <gmock/gmock.h>

#include <string>
#include <utility>
#include <vector>

namespace bt6::ara {
namespace {

// Both differ from 0, which is what the analysed field holds when no document has been analysed.
constexpr std::uint64_t before = 0x1111, after = 0x2222;

/// The analysis as a step sees it: answers that a case sets, and what the step had done, in order.
struct RecordedWork final : DocumentWork {
    // With these defaults the lane is incomplete and nothing moved, while the map fits and
    // coverage is complete. A case sets only the answers that differ.
    bool laneIsComplete = false;
    bool mapFits = true;
    bool allComplete = true;
    bool moved = false;
    bool hostState = false;
    std::vector<std::string> done;

    bool laneComplete() override { return laneIsComplete; }
    // This question is recorded because a case has to show whether it was asked and before which
    // order. laneComplete() and coverageComplete() leave no trace, so asking them again changes no
    // expected list.
    bool restoredMapFits() override
    {
        done.push_back("fits?");
        return mapFits;
    }
    bool coverageComplete() override { return allComplete; }
    // The two texts tell which kind of settling led to the question: after a fresh pass or after a
    // replan.
    bool regionsMoved(bool afterFreshPass) override
    {
        done.push_back(afterFreshPass ? "moved-after-fresh?" : "moved?");
        return moved;
    }
    // The host's state is handed over once: the exchange clears it, so a second question gets
    // false.
    bool takeHostState() override { return std::exchange(hostState, false); }

    void dropAnalysis() override { done.push_back("drop"); }
    void resetLiveAnalysis() override { done.push_back("reset"); }
    void keepUncoveredRanges() override { done.push_back("keep-uncovered"); }
    void carryOverMovedAudio() override { done.push_back("carry"); }
    void refreshRegionSignatures() override { done.push_back("signatures"); }
    void forgetOnsets() override { done.push_back("forget-onsets"); }
    // Writes the arguments as one text and leaves out "from" when there is no previous signature;
    // before, 0x1111, reads " from 4369". It does not call beginPass(), so what a pass would clear
    // in the state is still set after a step in these tests.
    void runPass(bool fresh, AraPassReason reason, bool settle) override
    {
        done.push_back(std::string(fresh ? "fresh" : "incremental") + " pass " + std::to_string(reason.kind) +
                       (reason.previous != 0 ? " from " + std::to_string(reason.previous) : std::string()) +
                       (settle ? " settling" : ""));
    }
    void markPlaybackSeen() override { done.push_back("playback-seen"); }
    void noteIdle() override { done.push_back("note idle"); }
    void noteRestoredMapKept(std::uint64_t) override { done.push_back("note kept"); }
    void noteRestoredMapRefused(bool, bool, bool) override { done.push_back("note refused"); }
    void noteSettledReplan(std::uint64_t) override { done.push_back("note absorbed"); }
    void noteSignatureAdopted(std::uint64_t) override { done.push_back("note adopted"); }
};

// A document at rest: analysed at this signature, with no settling under way and no pass owed.
DocumentState analysedAt(std::uint64_t signature)
{
    DocumentState state;
    state.analysed = signature;
    state.bound = true;
    return state;
}

// Sets just one of the two settling flags. Which one decides the question that a changed signature
// leads to, and so whether a mere move is adopted or absorbed.
DocumentState settling(std::uint64_t signature, bool afterFresh, int countdown)
{
    auto state = analysedAt(signature);
    (afterFresh ? state.settleAfterFresh : state.settleAfterReplan) = true;
    state.settleCountdown = countdown;
    return state;
}

// The state after a host's map was adopted on an incomplete lane: settling with a full countdown
// and a fresh pass put off. waited is the number of polls it has already been held back.
DocumentState owingPass(int waited)
{
    auto state = settling(before, true, DocumentState::settleTicks);
    state.freshPassOwed = true;
    state.owedReasonKind = AraPassReason::AfterHostState;
    state.retryCounter = waited;
    return state;
}

// The table fills this by position, so a field moved or added here changes what the rows mean.
struct Case {
    const char* name;
    DocumentState state;
    DocumentFacts facts;
    RecordedWork work;
    std::vector<std::string> done;
    /// The state after the step, in the fields that a case looks at.
    std::uint64_t analysed;
    bool settling;
    // settleTicks - 1 means that the step also counted its own poll. The full settleTicks appears
    // where a changed signature was adopted, as that step ends without counting.
    int countdown;
    bool owed;
};

// Without the relevant region a step takes the track as having no document, which is what a case
// with empty facts tests.
DocumentFacts seen(std::uint64_t signature)
{
    return {.signature = signature, .relevantRegion = true};
}

std::vector<Case> cases()
{
    // Takes the facts by value and returns the changed copy, so a row can alter a few fields
    // inside its initialiser.
    auto withFacts = [](DocumentFacts facts, auto change) {
        change(facts);
        return facts;
    };
    auto answering = [](auto change) {
        RecordedWork work;
        change(work);
        return work;
    };
    const auto editsFrom =
        "fresh pass " + std::to_string(AraPassReason::EditedDocument) + " from " + std::to_string(before);
    const auto changedFrom =
        "fresh pass " + std::to_string(AraPassReason::ChangedDocument) + " from " + std::to_string(before);
    // This text has no "from" part: the owed pass runs over an unchanged signature and names no
    // previous one.
    const auto owedPass = "fresh pass " + std::to_string(AraPassReason::AfterHostState) + " settling";
    return {
        {"a track without regions logs once that it waits", {}, {}, {}, {"note idle"}, 0, false, 0, false},
        {"a track whose regions went drops its analysis", analysedAt(before), {}, {}, {"drop"}, 0, false, 0, false},
        {"a first document is analysed afresh",
         {},
         seen(after),
         {},
         {"reset", "fresh pass " + std::to_string(AraPassReason::ChangedDocument)},
         after,
         false,
         0,
         false},
        {"a restored map that covers the lane and fits the regions is kept, and the document settles",
         {},
         withFacts(seen(after), [](auto& f) { f.mapFromHost = f.restoredMapMustFit = true; }),
         answering([](auto& w) { w.laneIsComplete = true; }),
         {"fits?", "keep-uncovered", "carry", "note kept", "signatures"},
         after,
         true,
         DocumentState::settleTicks - 1,
         false},
        {"a restored map that does not fit the regions is refused and the document analysed afresh",
         {},
         withFacts(seen(after), [](auto& f) { f.mapFromHost = f.restoredMapMustFit = true; }),
         answering([](auto& w) {
             // The lane is complete here, so the failed fit alone is what gets the map refused.
             w.laneIsComplete = true;
             w.mapFits = false;
         }),
         {"fits?", "note refused", "reset", "fresh pass " + std::to_string(AraPassReason::ChangedDocument)},
         after,
         false,
         0,
         false},
        {"a restored map that does not cover the lane yet is adopted with a fresh pass owed",
         {},
         withFacts(seen(after),
                   [](auto& f) {
                       // restoredMapMustFit stays false, so no "fits?" is expected. Edits were
                       // counted too, yet the map from the host comes first: it is adopted and the
                       // fresh pass is owed, not run at once.
                       f.mapFromHost = true;
                       f.editEventsCounted = true;
                   }),
         {},
         {"reset", "carry", "signatures", "note adopted"},
         after,
         true,
         DocumentState::settleTicks,
         true},
        {"an edited document is analysed afresh from the old signature",
         analysedAt(before),
         withFacts(seen(after), [](auto& f) { f.editEventsCounted = true; }),
         {},
         {"forget-onsets", "reset", editsFrom},
         after,
         false,
         0,
         false},
        {"a change while settling after a replan that only moves the audio is absorbed",
         settling(before, false, 10),
         seen(after),
         answering([](auto& w) { w.laneIsComplete = w.moved = true; }),
         {"moved?", "keep-uncovered", "carry", "signatures", "note absorbed"},
         after,
         true,
         DocumentState::settleTicks - 1,
         false},
        {"a change while settling after a replan that is more than a move is analysed afresh",
         settling(before, false, 10),
         seen(after),
         answering([](auto& w) { w.laneIsComplete = true; }),
         {"moved?", "forget-onsets", "reset", changedFrom},
         after,
         true,
         10,
         false},
        {"a change while settling after a fresh pass that only moves the audio is adopted",
         settling(before, true, 10),
         seen(after),
         answering([](auto& w) { w.moved = true; }),
         {"moved-after-fresh?", "reset", "carry", "signatures", "note adopted"},
         after,
         true,
         DocumentState::settleTicks,
         true},
        {"the host's state over an unchanged document replans a complete lane",
         owingPass(0),
         seen(before),
         answering([](auto& w) { w.laneIsComplete = w.hostState = true; }),
         {"keep-uncovered", "carry", "signatures", "note kept"},
         before,
         true,
         DocumentState::settleTicks - 1,
         false},
        {"the host's state over an unchanged document adopts it while the lane is incomplete",
         analysedAt(before),
         seen(before),
         answering([](auto& w) { w.hostState = true; }),
         {"reset", "carry", "signatures", "note adopted"},
         before,
         true,
         DocumentState::settleTicks - 1,
         true},
        {"an owed pass waits while the host edits",
         owingPass(0),
         seen(before),
         {},
         {},
         before,
         true,
         DocumentState::settleTicks - 1,
         true},
        {"an owed pass runs once the host plays",
         owingPass(0),
         withFacts(seen(before), [](auto& f) { f.hostPlaying = true; }),
         {},
         {owedPass},
         before,
         true,
         DocumentState::settleTicks - 1,
         true},
        {"an owed pass runs after three quiet polls",
         owingPass(DocumentState::checksBeforeOwedPass),
         seen(before),
         {},
         {owedPass},
         before,
         true,
         DocumentState::settleTicks - 1,
         true},
        {"the last poll of settling marks the map as heard",
         settling(before, false, 1),
         seen(before),
         {},
         {"playback-seen"},
         before,
         false,
         0,
         false},
        {"the pass that kit mode put off runs once kit mode is left",
         [] {
             auto state = analysedAt(before);
             // The signature is unchanged and no pass is owed, so this flag alone brings the pass
             // about.
             state.deferredForKit = true;
             return state;
         }(),
         seen(before),
         {},
         {"fresh pass " + std::to_string(AraPassReason::LeftKitMode)},
         before,
         false,
         0,
         false},
        {"a lane switch to a lane not covered yet runs an incremental pass",
         [] {
             auto state = analysedAt(before);
             // The check leads to a pass because coverageComplete() answers false below. The pass
             // is incremental, so no reset comes before it.
             state.coverageCheckPending = true;
             return state;
         }(),
         seen(before),
         answering([](auto& w) { w.allComplete = false; }),
         {"incremental pass " + std::to_string(AraPassReason::IncompleteCoverage)},
         before,
         false,
         0,
         false},
    };
}

TEST(DocumentState, EachPollTakesTheStepThatTheDocumentAndTheAnalysisCallFor)
{
    // Each case is copied because step() changes both the state and the work. The case name in
    // every check tells which row failed, since the loop goes on after a failure.
    for (auto each : cases()) {
        each.state.step(each.facts, each.work);
        EXPECT_THAT(each.work.done, ::testing::ElementsAreArray(each.done)) << each.name;
        EXPECT_EQ(each.state.analysed, each.analysed) << each.name;
        EXPECT_EQ(each.state.isSettling(), each.settling) << each.name;
        EXPECT_EQ(each.state.settleCountdown, each.countdown) << each.name;
        EXPECT_EQ(each.state.freshPassOwed, each.owed) << each.name;
    }
}

TEST(DocumentState, AMissingTrackIsLoggedOnceAndAReturningOneAgain)
{
    DocumentState state;
    RecordedWork work;
    state.step({}, work);
    // Nothing is added here: the wait was already logged by the step before.
    state.step({}, work);
    state.step(seen(after), work);
    // The regions are gone again, but now there is an analysis to give up, so the step orders
    // "drop" and sets analysed back to 0.
    state.step({}, work);
    EXPECT_THAT(work.done,
                ::testing::ElementsAre("note idle", "reset",
                                       "fresh pass " + std::to_string(AraPassReason::ChangedDocument), "drop"));
    EXPECT_TRUE(state.idleLogged);
    EXPECT_EQ(state.analysed, 0u);
}

TEST(DocumentState, APassTakesUpWhatWasOwedAndKitModePutsItOff)
{
    auto owed = owingPass(0);
    // The call asks for neither a fresh nor a settling pass, but the owed one overrides both and
    // brings its own reason. The last argument is kit mode, which marks the pass as put off.
    const auto pass = owed.beginPass(false, {}, false, true);
    EXPECT_TRUE(pass.fresh);
    EXPECT_EQ(pass.reason.kind, AraPassReason::AfterHostState);
    EXPECT_TRUE(pass.settle);
    EXPECT_FALSE(owed.freshPassOwed);
    EXPECT_TRUE(owed.settleAfterFresh);
    EXPECT_EQ(owed.settleCountdown, DocumentState::settleTicks);
    EXPECT_TRUE(owed.deferredForKit);

    // Out of kit mode the deferred pass comes back as a fresh one. It does not settle, so the
    // settling left from the first call ends and the countdown drops to 0.
    const auto resumed = owed.beginPass(false, {}, false, false);
    EXPECT_TRUE(resumed.fresh);
    EXPECT_EQ(resumed.reason.kind, AraPassReason::LeftKitMode);
    EXPECT_FALSE(resumed.settle);
    EXPECT_FALSE(owed.isSettling());
    EXPECT_EQ(owed.settleCountdown, 0);
    EXPECT_FALSE(owed.deferredForKit);

    // Both debts are paid by now, so the same arguments give a plain incremental pass.
    const auto plain = owed.beginPass(false, {}, false, false);
    EXPECT_FALSE(plain.fresh);
    EXPECT_EQ(plain.reason.kind, AraPassReason::Incremental);
}

} // namespace
} // namespace bt6::ara
