/*
 * Checks the book that holds the states of tracks until an instance takes them. Tracks get in by
 * three ways: adopted from a restored list, placed from object records through a lookup of the
 * document's current clips, or kept when an instance departs. They get out by `take`, which looks
 * for a matching unclaimed slot and marks it claimed. Matching goes by clips, then by name and
 * order, and each slot carries limits on who may take it and when. Placed tracks also carry remaps
 * from old source keys to new ones.
 */
#include "ara/book/TrackBook.h"

#include "core/bytes/ValueFingerprint.h"

#include <gmock/gmock.h>

#include <map>

namespace bt6::ara {
namespace {

using fmt::Bytes;
using testing::ElementsAre;

Bytes stateOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

TrackRecord track(std::string name, std::int64_t order, std::vector<std::string> ids, std::string_view state)
{
    return {std::move(name), order, std::move(ids), stateOf(state)};
}

// Name and order are fixed, so two records made here differ only by clips, state and sources.
ObjectRecord object(std::vector<std::string> clips, std::string_view state, std::vector<std::string> sources = {})
{
    return {.name = "Kick", .order = 1, .clipIds = std::move(clips), .sourceIds = std::move(sources), .state = stateOf(state)};
}

/// A document whose clips keep their ids, each in a source of its own at 48 kHz.
struct CurrentDocument {
    std::map<std::string, partial::CurrentClip> clips;

    // Ids map to themselves here. A test that needs a stored id to become another one writes to
    // `clips` directly.
    CurrentDocument& with(const std::string& id, std::string source = "", double rate = 48000)
    {
        clips[id] = {id, source.empty() ? "src-" + id : std::move(source), rate};
        return *this;
    }

    // The function holds its own copy of the clips. After a change to the document a test has to
    // call `lookup()` again, or the book still sees the old clips.
    partial::ClipLookup lookup() const
    {
        return [clips = clips](const std::string& id) -> std::optional<partial::CurrentClip> {
            const auto found = clips.find(id);
            return found == clips.end() ? std::nullopt : std::optional(found->second);
        };
    }
};

// Joins name and state, as pending tracks may have an empty name and would look alike without the
// state.
std::vector<std::string> namesOf(const TrackBook& book)
{
    std::vector<std::string> names;
    for (const auto& each : book.tracks())
        names.push_back(each.name + ":" + std::string(each.state.begin(), each.state.end()));
    return names;
}

TEST(TrackBook, AdoptingIntoAnEmptyBookMarksOnlyPendingOrdersPending)
{
    TrackBook book;
    std::vector<TrackRecord> restored{track("Kick", 0, {"a"}, "k"), track("", pendingTrackOrder, {"b", ""}, "s")};
    book.adoptRestoredTracks(restored);
    // The book takes the tracks over and leaves the caller's list empty.
    EXPECT_TRUE(restored.empty());
    ASSERT_EQ(book.size(), 2u);
    EXPECT_EQ(book.unclaimedCount(), 2u);
    EXPECT_FALSE(book.slot(0).pending);
    EXPECT_TRUE(book.slot(1).pending);
    // The signature covers the list as stored, with its empty id, while the id set used for
    // overlaps leaves empty ids out.
    EXPECT_EQ(book.slot(1).signature, clipListSignature({"b", ""}));
    EXPECT_EQ(book.slot(1).idSet, ClipIdSet{"b"});
}

TEST(TrackBook, AdoptingReplacesSettledTracksAndPendingOnesThatMeetTheRestoredClips)
{
    TrackBook book;
    std::vector<TrackRecord> first{track("Old", 0, {"x"}, "old"), track("", pendingTrackOrder, {"a"}, "meets"),
                                   track("", pendingTrackOrder, {"z"}, "apart")};
    book.adoptRestoredTracks(first);
    std::vector<TrackRecord> second{track("New", 0, {"a", "q"}, "new")};
    book.adoptRestoredTracks(second);
    // "Old" goes although it shares no clip with "New", because it is settled. Of the pending
    // ones, the track with "a" meets the restored clips and goes, and the one with "z" stays.
    EXPECT_THAT(namesOf(book), ElementsAre("New:new", ":apart"));
    EXPECT_EQ(book.unclaimedCount(), 2u);
}

TEST(TrackBook, PlacingMakesPendingTracksOfClipsTheDocumentHolds)
{
    // `auto` copies the document out of the reference that `with` returns, so it outlives the
    // temporary.
    const auto document = CurrentDocument().with("a").with("b");
    struct Case {
        const char* what;
        std::vector<ObjectRecord> records;
        std::vector<std::string> live;
        std::size_t tracks;
    };
    // In the second case one clip played by a live instance is enough to keep the whole record
    // out, even though "a" is free. In the last, a different state alone makes a second track.
    const std::vector<Case> cases{
        {"no clip resolves", {object({"gone", ""}, "s")}, {}, 0},
        {"a live instance plays one clip", {object({"a", "b"}, "s")}, {"b"}, 0},
        {"same name, order, state and clips merge", {object({"a"}, "s"), object({"a"}, "s")}, {}, 1},
        {"another state stays apart", {object({"a"}, "s"), object({"a"}, "t")}, {}, 2},
    };
    for (const auto& each : cases) {
        TrackBook book;
        book.placeObjectRecords(each.records, document.lookup(), each.live, false, false);
        EXPECT_EQ(book.size(), each.tracks) << each.what;
        EXPECT_EQ(book.unclaimedCount(), each.tracks) << each.what;
    }

    TrackBook settled;
    std::vector<TrackRecord> restored{track("Kick", 0, {"a"}, "k")};
    settled.adoptRestoredTracks(restored);
    // The settled track already holds "a", so no pending track is made beside it.
    settled.placeObjectRecords({object({"a"}, "s")}, document.lookup(), {}, false, false);
    EXPECT_EQ(settled.size(), 1u) << "a clip a settled track holds";
}

TEST(TrackBook, APlacedTrackTakesTheDocumentsIdsAndTheChangedSourceKeys)
{
    // The stored clip "old-a" is now "a", in a source whose id changed; "old-b" kept its source.
    CurrentDocument document;
    // The key of the map is the stored id and the value is what the document has now. The rate of
    // 0 on the third clip is deliberate: a source key is made from an id and a rate, and here
    // there is no known rate.
    document.clips["old-a"] = {"a", "src-new", 44100};
    document.clips["old-b"] = {"b", "src-b", 44100};
    document.clips["old-c"] = {"c", "src-c", 0};
    TrackBook book;
    // Stored clips and stored sources match by index. The first flag says that the records arrive
    // within an edit, the second that they come from a conflict.
    book.placeObjectRecords({object({"old-a", "old-b", "old-c"}, "s", {"src-old", "src-b", "src-old2"})},
                            document.lookup(), {}, true, false);
    ASSERT_EQ(book.size(), 1u);
    EXPECT_THAT(book.track(0).ids, ElementsAre("a", "b", "c"));
    const auto& slot = book.slot(0);
    EXPECT_TRUE(slot.pending);
    EXPECT_TRUE(slot.placedThisEdit);
    // The signature stays that of the stored ids, so the track can still be recognised by its old
    // clip list after its ids were replaced.
    EXPECT_EQ(slot.signature, clipListSignature({"old-a", "old-b", "old-c"}));
    // One remap for three clips: "old-a" changed its source, "old-b" did not, and "old-c" has no
    // rate to build keys from. The old key uses the clip's current rate of 44100, as the record
    // stores only source ids.
    EXPECT_THAT(slot.sourceKeyRemaps,
                ElementsAre(SourceKeyRemap{core::fingerprintWithValue("src-old", 44100),
                                           core::fingerprintWithValue("src-new", 44100)}));
    // Ending the edit is what frees the slot to be taken.
    book.editEnded();
    EXPECT_FALSE(book.slot(0).placedThisEdit);
}

TEST(TrackBook, AStoredSignatureOfZeroMatchesTheComputedOne)
{
    const auto document = CurrentDocument().with("a").with("b");
    TrackBook book;
    auto withSignature = object({"a"}, "s");
    withSignature.signature = clipListSignature({"a"});
    book.placeObjectRecords({withSignature}, document.lookup(), {}, false, false);
    // This record leaves the signature unset, so the book has to work it out from the clips before
    // it can tell that both are the same track.
    book.placeObjectRecords({object({"a"}, "s")}, document.lookup(), {}, false, false);
    EXPECT_EQ(book.size(), 1u);
}

TEST(TrackBook, RestoredTracksInConflictFoldOlderPendingTracksIn)
{
    CurrentDocument document;
    document.clips["a"] = {"a", "src-a", 48000};
    document.clips["b"] = {"b", "src-b2", 48000};
    TrackBook book;
    book.placeObjectRecords({object({"b"}, "older", {"src-b"})}, document.lookup(), {}, false, false);
    ASSERT_EQ(book.size(), 1u);
    // Copied before the next placement, which replaces the slot this came from.
    const auto remap = book.slot(0).sourceKeyRemaps;
    ASSERT_EQ(remap.size(), 1u);

    // The restored track covers "b", so the older pending track is folded into it: the restored
    // state wins, but the older track's remap is carried over.
    book.placeObjectRecords(tracksToObjectRecords({track("Kick", 2, {"a", "b"}, "restored")}), document.lookup(), {},
                            false, true);
    ASSERT_EQ(book.size(), 1u);
    EXPECT_EQ(book.track(0).state, stateOf("restored"));
    EXPECT_TRUE(book.slot(0).fromConflict);
    EXPECT_EQ(book.slot(0).sourceKeyRemaps, remap);

    // A later copy of the same clips only lends its keys to the track from the conflict.
    document.clips["a"] = {"a", "src-a3", 48000};
    // "a" has moved from "src-a" to "src-a3", which adds a second remap. The fresh `lookup()` is
    // needed to see that move.
    book.placeObjectRecords({object({"a"}, "copy", {"src-a"})}, document.lookup(), {}, false, false);
    ASSERT_EQ(book.size(), 1u);
    EXPECT_EQ(book.slot(0).sourceKeyRemaps.size(), 2u);
}

TEST(SourceKeyRemaps, MergingKeepsTheFirstPairOfEachOldKey)
{
    SourceKeyRemaps into{{1, 2}};
    mergeSourceKeyRemaps(into, {{1, 3}, {4, 5}, {4, 6}});
    // {1, 3} loses to the pair already there, and {4, 6} to the {4, 5} just before it in the same
    // list.
    EXPECT_THAT(into, ElementsAre(SourceKeyRemap{1, 2}, SourceKeyRemap{4, 5}));
}

TEST(MatchTrackRecord, ClipsThenNameThenOrderThenFewestExtraClips)
{
    const std::vector<TrackRecord> candidates{track("Kick", 1, {"a", "x"}, "1"), track("Snare", 2, {"a"}, "2"),
                                              track("Kick", 3, {"a", "y", "z"}, "3")};
    // Both masks have one flag per candidate: the first leaves a candidate out altogether, the
    // second only bars it from matching by name.
    const std::vector<bool> none(3, false);
    const auto match = [&](const TrackRecord& wanted, bool tieBreak = true) {
        return matchTrackRecord(wanted, candidates, none, none, tieBreak);
    };
    EXPECT_EQ(match(track("Snare", 9, {"a"}, "")), 1u);
    EXPECT_EQ(match(track("Kick", 3, {"a"}, "")), 2u) << "two named Kick: the order decides";
    // All three share "a" and have 1, 0 and 2 clips beyond it, so the second wins although it is
    // named Snare.
    EXPECT_EQ(match(track("Kick", 9, {"a"}, "")), 1u) << "neither order: the fewest extra clips";
    // Without the tie-break the name isn't weighed among candidates that share a clip, so the
    // first is returned.
    EXPECT_EQ(match(track("Snare", 9, {"a"}, ""), false), 0u) << "without the tie-break: the first";
    EXPECT_EQ(match(track("Snare", 9, {"q"}, "")), 1u) << "no overlap: the only one of that name";
    EXPECT_EQ(match(track("Kick", 3, {"q"}, "")), 2u) << "two of that name: the order";
    EXPECT_EQ(match(track("Tom", 9, {"q"}, "")), std::nullopt);

    const std::vector<bool> noNames(3, true);
    // The second candidate has this name and order, but with names barred and no clip shared
    // nothing is left to match by: the order alone isn't enough.
    EXPECT_EQ(matchTrackRecord(track("Snare", 2, {"q"}, ""), candidates, none, noNames, true), std::nullopt);
    // The Snare is left out, so the remaining two are told apart by their extra clips, 1 against
    // 2.
    EXPECT_EQ(matchTrackRecord(track("Snare", 9, {"a"}, ""), candidates, {false, true, false}, none, true), 0u);
}

// `keep` gets the state from a function. The text is 8 bytes long, which is the size checked
// below.
const auto stateSource = [] { return stateOf("departed"); };

TEST(TrackBookKeep, RefusesWithoutClipsOrStateAndKeepsATrackOnce)
{
    TrackBook book;
    const Claimant departing{7, 0};
    // Empty ids don't count as clips, so a list of two of them is refused like an empty one.
    EXPECT_EQ(book.keep(track("Kick", 0, {"", ""}, ""), stateSource, {7, 1, {}}, departing, false).status,
              KeepStatus::NoClipIds);
    EXPECT_EQ(book.keep(track("Kick", 0, {"a"}, ""), [] { return Bytes(); }, {7, 1, {}}, departing, false).status,
              KeepStatus::NoState);
    EXPECT_TRUE(book.empty());

    const auto kept = book.keep(track("Kick", 0, {"a"}, ""), stateSource, {7, 1, {}}, departing, false);
    EXPECT_EQ(kept.status, KeepStatus::Kept);
    EXPECT_EQ(kept.stateBytes, 8);
    // The same instance leaving twice doesn't add a second slot. The last flag, set in the call
    // after this, is what lets the newer state replace the older.
    EXPECT_EQ(book.keep(track("Kick", 0, {"a"}, ""), stateSource, {7, 1, {}}, departing, false).status,
              KeepStatus::AlreadyKept);
    // An instance that took a stored state keeps its own anew, which replaces the older one of the track.
    EXPECT_EQ(book.keep(track("Kick", 0, {"a"}, ""), stateSource, {7, 1, {}}, departing, true).status,
              KeepStatus::Kept);
    EXPECT_EQ(book.size(), 1u);
    EXPECT_TRUE(book.slot(0).claimedByInstance);
}

TEST(TrackBookTake, AKeptTrackGoesOnlyToItsTrackOrToALaterInstanceOfANewTrack)
{
    TrackBook book;
    // Track 7 was still in the document; track 8's state was kept after it had left, beside track 9.
    book.keep(track("Kick", 0, {"a"}, ""), stateSource, {7, 5, {9}}, {7, 0}, false);
    book.keep(track("Snare", 0, {"b"}, ""), stateSource, {noTrack, 5, {7, 9}}, {8, 1}, false);
    const std::vector<bool> inDocument{true, true};
    // Each try works on a copy, since a successful take claims the slot and would spoil the next
    // try.
    const auto take = [&](const std::string& clip, Claimant wanting) {
        auto copy = book;
        return copy.take(track("", 0, {clip}, ""), inDocument, true, nullptr, wanting).has_value();
    };
    // The slot is held for track 7, so track 7 gets it and track 9 does not, although both ask for
    // clip "a".
    EXPECT_TRUE(take("a", {7, 9}));
    EXPECT_FALSE(take("a", {9, 9}));
    // With no track to wait for, the slot goes to a track that isn't barred and whose number is no
    // lower than that of the keep: 5 against 5 passes, 4 fails.
    EXPECT_TRUE(take("b", {10, 5}));
    EXPECT_FALSE(take("b", {10, 4})) << "bound before the keep";
    EXPECT_FALSE(take("b", {9, 6})) << "its track was in the document then";

    const auto taken = book.take(track("", 0, {"a"}, ""), inDocument, true, nullptr, Claimant{7, 9});
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->state, stateOf("departed"));
    EXPECT_TRUE(taken->keptByInstance);
    // The slot stays in the book and is marked as claimed, so indices hold and a second take of
    // the same clip finds nothing.
    EXPECT_TRUE(book.isClaimed(0));
    EXPECT_EQ(book.unclaimedCount(), 1u);
    EXPECT_FALSE(book.take(track("", 0, {"a"}, ""), inDocument, true, nullptr, Claimant{7, 9}));
}

TEST(TrackBookTake, RestoredTracksMatchByNameOnlyOutsideTheDocumentAndNeverWhilePlacedThisEdit)
{
    TrackBook book;
    std::vector<TrackRecord> restored{track("Kick", 4, {"a"}, "kick")};
    book.adoptRestoredTracks(restored);
    // Shares no clip with the restored track, so only name and order can match.
    const auto wanted = track("Kick", 4, {"other"}, "");
    {
        auto copy = book;
        std::optional<std::size_t> noted;
        // The flags are one per slot. `noted` reports the slot that the name would have given, so
        // a caller can tell this refusal from finding no match at all.
        EXPECT_FALSE(copy.take(wanted, {true}, true, &noted, std::nullopt)) << "its clips are in the document";
        EXPECT_EQ(noted, 0u) << "the name would have matched";
    }
    {
        auto copy = book;
        EXPECT_TRUE(copy.take(wanted, {false}, true, nullptr, std::nullopt));
    }
    {
        auto copy = book;
        EXPECT_FALSE(copy.take(wanted, {false}, false, nullptr, std::nullopt)) << "a new track matches by clips";
    }

    CurrentDocument document;
    document.with("p", "src-p", 44100);
    TrackBook placed;
    placed.placeObjectRecords({object({"p"}, "s")}, document.lookup(), {}, true, false);
    // The clip matches, but the slot was placed in an edit that hasn't ended. The same call
    // succeeds after `editEnded()`.
    EXPECT_FALSE(placed.take(track("", 0, {"p"}, ""), {true}, true, nullptr, std::nullopt));
    placed.editEnded();
    const auto taken = placed.take(track("", 0, {"p"}, ""), {true}, true, nullptr, std::nullopt);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->pending);
}

TEST(TrackBook, ADestroyedTrackLeavesTheKeptTracksThatWaitedForIt)
{
    TrackBook book;
    book.keep(track("Kick", 0, {"a"}, ""), stateSource, {7, 5, {3, 9}}, {7, 0}, false);
    // Track 7 is the one the slot was held for. Clearing it leaves a slot that no longer waits for
    // a track that can't come back.
    book.trackDestroyed(7);
    book.trackDestroyed(9);
    EXPECT_EQ(book.slot(0).claimedTrack, noTrack);
    // 9 is dropped from the barred tracks, while 3 was not destroyed and stays barred.
    EXPECT_THAT(book.slot(0).excludedTracks, ElementsAre(3));
}

} // namespace
} // namespace bt6::ara
