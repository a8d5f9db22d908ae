/*
 * Checks why a room is left waiting, which direct samples it is offered, and which source wins
 * when several could pair it. Most tests list names with numbered and joined, run matchRoomSamples
 * and look rooms up by name through whyOf and uidOf. Uids follow the order of the list, so the
 * order of the parts decides which index a test must edit for stored partners and links. The last
 * test fills a result by hand to check the lookups alone.
 */
#include "RoomSets.h"
#include "rooms/Review.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bt6::rooms {
namespace {

using test::inputOf;
using test::uidOf;

// Gives the reason for which a room waits. If the room is not pending, the check records a failure
// without ending the test, and the fallback avoids reading through a null pointer. No test here
// expects the fallback value, so the caller's comparison fails as well.
Why whyOf(const MatchResult& result, const MatchInput& input, const std::string& room)
{
    const PendingRoom* pending = result.pendingOfRoom(uidOf(input, room));
    EXPECT_NE(pending, nullptr) << room;
    return pending ? pending->why : Why::RecordingMismatch;
}

// Counts from first to last inclusive and without padding: ("Kick OH ", 1, 3, 1) gives "Kick OH 1"
// to "Kick OH 3" on channel 1.
std::vector<test::NamedSample> numbered(const std::string& stem, int from, int to, std::int32_t channel = 0,
                                        const std::string& tail = "")
{
    std::vector<test::NamedSample> samples;
    for (int i = from; i <= to; ++i)
        samples.push_back({stem + std::to_string(i) + tail, channel});
    return samples;
}

// Keeps the parts in order, and with them the uids: after three directs the next part starts at
// uid 4.
std::vector<test::NamedSample> joined(std::initializer_list<std::vector<test::NamedSample>> parts)
{
    std::vector<test::NamedSample> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(RoomReasons, TwoRoomsOnOneDirectSampleBothWait)
{
    // 1 and 01 are the same number, so two rooms on channel 1 claim the one slot that "Snare 1"
    // has for that channel. Neither is preferred, while the room of "Snare 2" pairs as usual.
    const MatchInput input = inputOf(joined({numbered("Snare ", 1, 3), {{"Snare 1 Room", 1}, {"Snare 01 Room", 1}},
                                             {{"Snare 2 Room", 1}}}));
    const MatchResult result = matchRoomSamples(input);
    EXPECT_EQ(whyOf(result, input, "Snare 1 Room"), Why::SameDirect);
    EXPECT_EQ(whyOf(result, input, "Snare 01 Room"), Why::SameDirect);
    EXPECT_EQ(result.firstPairOfRoom(uidOf(input, "Snare 2 Room"))->direct, uidOf(input, "Snare 2"));
}

TEST(RoomReasons, ARoomWhoseDirectSampleStoresAnotherPartnerWaits)
{
    MatchInput input = inputOf(joined({numbered("Snare ", 1, 3), {{"Snare 1 Room", 1}, {"Snare 2 Room", 1}},
                                       {{"Old take", 1}}}));
    // Index 0 is "Snare 1", and the first of its three slots belongs to channel 1. "Old take"
    // fills that slot although its name does not fit, so the room that does fit by name finds it
    // taken.
    input.samples[0].storedPartners = {uidOf(input, "Old take"), 0, 0};
    const MatchResult result = matchRoomSamples(input);
    EXPECT_EQ(whyOf(result, input, "Snare 1 Room"), Why::ChannelTaken);
    EXPECT_EQ(result.firstPairOfRoom(uidOf(input, "Old take"))->source, PairSource::Stored);
    const auto& candidates = result.pendingOfRoom(uidOf(input, "Snare 1 Room"))->candidates;
    EXPECT_TRUE(std::ranges::none_of(candidates, [&](const Candidate& c) { return c.direct == uidOf(input, "Snare 1"); }))
        << "a slot that a stored partner holds is never offered";
}

TEST(RoomReasons, AHeldRoomLosesItsNamePair)
{
    MatchInput input = inputOf(joined({numbered("Kick ", 1, 3), numbered("Kick OH ", 1, 3, 1)}));
    // Without the hold, the three rooms would pair by number. Holding one must not disturb the
    // other two, hence the two pairs expected below.
    input.held.insert(uidOf(input, "Kick OH 2"));
    const MatchResult result = matchRoomSamples(input);
    EXPECT_EQ(whyOf(result, input, "Kick OH 2"), Why::HeldForCheck);
    EXPECT_EQ(result.pairs.size(), 2u);
}

TEST(RoomReasons, SevenEitherWayWordsLeaveTheNamesUnread)
{
    // Seven words, each with a glued number that can be read in two ways. The matcher is expected
    // to give up on such names, even though the leading "Snare 1" and "Snare 2" already tell the
    // rooms apart.
    const std::string mics = " mic1 ch1 ovh1 rm1 amb1 spot1 far1";
    const MatchInput input = inputOf({{"Snare 1"}, {"Snare 2"}, {"Snare 1" + mics, 1}, {"Snare 2" + mics, 1}});
    const MatchResult result = matchRoomSamples(input);
    EXPECT_TRUE(result.pairs.empty());
    EXPECT_EQ(whyOf(result, input, "Snare 1" + mics), Why::ReadingsDisagree);
    EXPECT_EQ(whyOf(result, input, "Snare 2" + mics), Why::ReadingsDisagree);
}

TEST(RoomReasons, AnArticulationWordAsksForACheck)
{
    // The numbers line up, but Center and Edge may name where the drum was hit rather than a
    // microphone. The likely direct sample is therefore put first among the candidates instead of
    // being paired.
    const MatchInput input = inputOf(joined({numbered("Snare Center ", 1, 4), numbered("Snare Edge ", 1, 4, 1)}));
    const MatchResult result = matchRoomSamples(input);
    EXPECT_TRUE(result.pairs.empty());
    for (int i = 1; i <= 4; ++i) {
        const std::string room = "Snare Edge " + std::to_string(i);
        EXPECT_EQ(whyOf(result, input, room), Why::ArticulationWord);
        EXPECT_EQ(result.pendingOfRoom(uidOf(input, room))->candidates.front().direct,
                  uidOf(input, "Snare Center " + std::to_string(i)));
    }
    // One note stands for the whole channel, not one for each of the four rooms. The assertion
    // ends the test before an empty list is indexed.
    ASSERT_EQ(result.labelNotes.size(), 1u);
    EXPECT_TRUE(result.labelNotes[0].articulation);
}

TEST(RoomReasons, ANamingSchemeOfTheWholeChannelIsOfferedAsAPattern)
{
    const MatchInput input = inputOf(joined({numbered("Snare Dry ", 1, 4), numbered("Snare Wet ", 1, 4, 1)}));
    const MatchResult result = matchRoomSamples(input);
    EXPECT_TRUE(result.pairs.empty());
    ASSERT_EQ(result.patterns.size(), 1u);
    const NamingPattern& pattern = result.patterns[0];
    // The key is made of the room letter of channel 1, the word on the direct side and the word on
    // the room side.
    EXPECT_EQ(pattern.key, "A:Dry>Wet");
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(whyOf(result, input, "Snare Wet " + std::to_string(i)), Why::PatternFit);

    // The second callback supplies no further direct samples, so the review rests on the match
    // result alone.
    const Review review = makeReview(
        result, [&](Uid uid) { return test::nameOf(input, uid); }, [](std::uint64_t) { return std::vector<Uid>{}; },
        pairLabel);
    ASSERT_EQ(review.patterns.size(), 1u);
    EXPECT_EQ(review.patterns[0].prompt,
              "4 room samples look like the \u201CDry\u201D samples recorded on \u201CWet\u201D. Pair them by name?");
    const auto edits = review.patternEdits(pattern, {}, [](Uid) { return 1; });
    ASSERT_EQ(edits.size(), 4u);
    // "Snare Dry " and "Snare Wet " are both 10 characters long, so what remains from position 10
    // is the take number, which has to agree.
    for (const PartnerEdit& edit : edits)
        EXPECT_EQ(test::nameOf(input, edit.room).substr(10), test::nameOf(input, edit.direct).substr(10));
}

TEST(RoomReasons, TrustedSourcesComeBeforeNames)
{
    MatchInput input = inputOf({{"Kick 1"}, {"Kick 2"}, {"Kick 1 Room", 1}, {"Kick 2 Room", 1}, {"Kick 3 Room", 2}});
    // A link of 0 is a decision for no partner. It outranks the name, which would otherwise lead
    // to "Kick 1".
    input.links[uidOf(input, "Kick 1 Room")] = 0;
    input.samples[1].storedPartners = {uidOf(input, "Kick 3 Room"), 0, 0}; // on the wrong channel
    // Index 4 is "Kick 3 Room" on channel 2. Its own link to "Kick 2" counts although the numbers
    // differ, and it fills the second slot. The first slot stays free for "Kick 2 Room", which
    // then pairs by name.
    input.samples[4].storedLink = uidOf(input, "Kick 2");
    const MatchResult result = matchRoomSamples(input);
    EXPECT_EQ(whyOf(result, input, "Kick 1 Room"), Why::NoPartner);
    EXPECT_EQ(result.firstPairOfRoom(uidOf(input, "Kick 2 Room"))->source, PairSource::NameKey);
    const MatchPair* linked = result.firstPairOfRoom(uidOf(input, "Kick 3 Room"));
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->source, PairSource::RoomLink);
    EXPECT_EQ(result.roomPartnersOf(uidOf(input, "Kick 2")),
              (Partners{uidOf(input, "Kick 2 Room"), uidOf(input, "Kick 3 Room"), 0}));
}

TEST(RoomReasons, PendingRoomsListTheTentativeDirectThenAlternativesThenAFewOthers)
{
    // "Snare Amb" names "Snare", but its affix also fits every direct that begins with "Snare".
    std::vector<test::NamedSample> samples{{"Snare"}};
    // Adds 40 + 20 directs to the first one, 61 in total, so that the candidate list has to be cut
    // short.
    for (const auto& more : {numbered("Snare ", 1, 40), numbered("Rim Snare ", 1, 20)})
        samples.insert(samples.end(), more.begin(), more.end());
    samples.push_back({"Snare Amb", 1});
    const MatchInput crowded = inputOf(samples);
    const MatchResult held = matchRoomSamples(crowded);
    const auto& alternatives = held.pendingOfRoom(uidOf(crowded, "Snare Amb"))->candidates;
    // The one fitting direct plus 32 others.
    ASSERT_EQ(alternatives.size(), 33u);
    EXPECT_TRUE(alternatives[0].fits);
    EXPECT_EQ(alternatives[0].direct, uidOf(crowded, "Snare"));
    EXPECT_TRUE(std::none_of(alternatives.begin() + 1, alternatives.end(), [](const Candidate& c) { return c.fits; }));

    // Two rooms want "Snare 1": it comes first, and fewer than eight others follow its alternatives.
    const MatchInput contested = inputOf(joined({numbered("Snare ", 1, 3), numbered("Snare Rim ", 1, 10),
                                                 {{"Snare 1 Room", 1}, {"Snare 01 Room", 1}, {"Snare 2 Room", 1}}}));
    const MatchResult contestedResult = matchRoomSamples(contested);
    const auto& others = contestedResult.pendingOfRoom(uidOf(contested, "Snare 1 Room"))->candidates;
    ASSERT_FALSE(others.empty());
    EXPECT_TRUE(others[0].fits);
    EXPECT_EQ(others[0].direct, uidOf(contested, "Snare 1"));
    // This set has 3 + 10 = 13 directs, so a smaller list proves that not all of them are offered.
    EXPECT_LT(others.size(), 13u);

    // Without one, eight.
    const MatchInput open = inputOf(joined({numbered("Tom ", 1, 12), {{"Tom Far Ambience", 1}}}));
    // The room name carries no number to choose among the 12 toms, so 8 of them are listed and
    // none is marked as fitting.
    const MatchResult openResult = matchRoomSamples(open);
    const auto& plain = openResult.pendingOfRoom(uidOf(open, "Tom Far Ambience"))->candidates;
    EXPECT_EQ(plain.size(), 8u);
    EXPECT_TRUE(std::none_of(plain.begin(), plain.end(), [](const Candidate& c) { return c.fits; }));
}

TEST(RoomReasons, ResultLookupsFollowThePairs)
{
    MatchResult result;
    // Each entry is room, direct, channel and source. Room 7 is given two directs, with the higher
    // uid first, to show that the order of entry does not decide which pair counts as its first.
    result.pairs = {{7, 9, 1, PairSource::Stored}, {7, 4, 1, PairSource::Stored}, {8, 4, 0, PairSource::Linked}};
    // The lookups below read indexes, so these must be rebuilt after pairs is filled by hand.
    result.rebuildIndexes();
    EXPECT_EQ(result.firstPairOfRoom(7)->direct, 4u);
    EXPECT_EQ(result.pairsOfRoom(7).size(), 2u);
    EXPECT_EQ(result.pairsOfRoom(8).size(), 1u);
    // The slot index is the channel minus 1. Room 8 is paired on channel 0, which has no slot, so
    // it does not appear in the triple.
    EXPECT_EQ(result.roomPartnersOf(4), (Partners{7, 0, 0}));
    EXPECT_EQ(result.roomPartnersOf(5), Partners{});
    EXPECT_EQ(result.pendingOfRoom(7), nullptr);
    EXPECT_TRUE(result.labelNotesOfChannel(2).empty());
}

} // namespace
} // namespace bt6::rooms
