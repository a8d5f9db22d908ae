/*
 * Runs the matcher just as far as its name tables and checks what those tables hold for short
 * lists of names. Each test builds a NamedRun, then reads numbers, keys and channel profiles by
 * position, which is the zero-based place of a name in the list.
 */
#include "RoomSets.h"
#include "rooms/MatchRun.h"

#include <gtest/gtest.h>

namespace bt6::rooms {
namespace {

/// A run of the matcher up to its name tables.
struct NamedRun {
    explicit NamedRun(std::vector<test::NamedSample> samples) : input(test::inputOf(samples)), run(input)
    {
        takeTrustedSources(run);
        buildNameTables(run);
    }

    // Must stay declared before run: members are initialised in declaration order, and run is
    // built from input.
    MatchInput input;
    MatchRun run;
};

TEST(NameStages, AGluedNumberIsReadAfterTheDenseLabelOfItsFamily)
{
    // Position 1 is "Kit tom102", whose glued 102 splits into the label tom1 and the number 2.
    NamedRun named({{"Kit tom101"}, {"Kit tom102"}, {"Kit tom103"}});
    EXPECT_EQ(named.run.number[1], 2);
    EXPECT_TRUE(named.run.numberKey[1].starts_with(std::string("tom1#") + GS)) << named.run.numberKey[1];
}

TEST(NameStages, TheChannelProfileGradesWhatFollowsAChannelWord)
{
    NamedRun named({{"Snare"}, {"Snare OH 1", 1}, {"Snare OH 2", 1}, {"Snare OH 1 soft", 1}, {"Snare Roomb", 2}});
    const ChannelStemProfile& oh = named.run.profileOf(1).second.at("oh");
    EXPECT_EQ(oh.state, Follower::Varies);
    EXPECT_EQ(oh.suffix, "1");
    EXPECT_EQ(oh.count, 2u);
    EXPECT_TRUE(oh.anyNumeric);
    EXPECT_TRUE(named.run.profileOf(1).first.empty());
    const ChannelStemProfile& room = named.run.profileOf(2).second.at("room");
    EXPECT_EQ(room.suffix, "b");
    EXPECT_TRUE(room.glued);
}

TEST(NameStages, TheRoomsOwnChannelTokenLeavesTheStrictKey)
{
    // Three spellings of one room token: glued, a word of its own, and marked by a capital. The
    // last argument of nameKey decides whether the "a" is left out (1) or kept (2).
    NamedRun named({{"Snare"}, {"Snare Rooma", 1}, {"Snare Room A", 1}, {"Snare RoomA", 1}});
    Bucket& bucket = named.run.bucketTables.at({1, 1});
    bucket.profile = &named.run.profileOf(1);
    const std::string snare = std::string("snare") + US;
    for (const Pos room : {1, 2, 3}) {
        EXPECT_EQ(nameKey(named.run, bucket, room, 1, 0, nullptr, 1), snare) << room;
        EXPECT_EQ(nameKey(named.run, bucket, room, 1, 0, nullptr, 2), snare + "a" + US) << room;
    }
    EXPECT_EQ(roomChannelTokenAt(named.run, 1, 1), 1);
    EXPECT_EQ(roomChannelTokenAt(named.run, 2, 1), 2);
}

TEST(NameStages, VaryingWordsAreThoseThatAloneTellNamesApart)
{
    // The two Close names differ just by their number, so no number appears in the expected set.
    NamedRun named({{"Snare Close 1"}, {"Snare Top 1"}, {"Snare Close 2"}});
    EXPECT_EQ(varyingWords(named.run, {0, 1}), (std::set<std::string>{"close", "top"}));
}

} // namespace
} // namespace bt6::rooms
