/*
 * Checks how output channels are grouped into mixer columns. buildPmixColumns takes a role for
 * each channel, the channel names and a count, and gives columns of first channel, width and name;
 * a role of 1 directly followed by a 2 makes a column two channels wide. The text for such a pair
 * comes from pairName, which has a table of its own.
 */
#include "hosting/PmixColumns.h"

#include <gtest/gtest.h>

namespace bt6::host {
namespace {

TEST(PmixColumns, PairsAFirstChannelWithTheSecondThatFollowsIt)
{
    const std::vector<std::uint8_t> roles{1, 2, 0, 1, 2};
    const std::vector<std::string> names{"Main L", "Main R", "Click", "Out 1", "Out 2"};
    const std::vector<PmixColumn> expected{{0, 2, "Main"}, {2, 1, "Click"}, {3, 2, "Out 1/2"}};
    EXPECT_EQ(buildPmixColumns(roles, names, 5), expected);
}

TEST(PmixColumns, LeavesAlonePairsThatTheCountOrTheRolesCutShort)
{
    const std::vector<std::string> names{"A", "B", "C"};
    const std::vector<std::uint8_t> firstLast{0, 0, 1};
    EXPECT_EQ(buildPmixColumns(firstLast, names, 3), (std::vector<PmixColumn>{{0, 1, "A"}, {1, 1, "B"}, {2, 1, "C"}}));

    const std::vector<std::uint8_t> pair{1, 2};
    EXPECT_EQ(buildPmixColumns(pair, names, 1), (std::vector<PmixColumn>{{0, 1, "A"}}));
    // The roles describe one channel here, so a count of 3 still gives one column.
    EXPECT_EQ(buildPmixColumns(std::vector<std::uint8_t>{1}, names, 3), (std::vector<PmixColumn>{{0, 1, "A"}}));

    // A 2 with no 1 before it and a 1 with nothing after it each stand alone, and a channel
    // without a name gets an empty one.
    const std::vector<std::uint8_t> secondFirst{2, 1};
    EXPECT_EQ(buildPmixColumns(secondFirst, std::vector<std::string>{}, 2),
              (std::vector<PmixColumn>{{0, 1, ""}, {1, 1, ""}}));
}

TEST(PmixColumns, StopsAtTwentyFourChannels)
{
    const std::vector<std::uint8_t> roles(30, 0);
    const auto columns = buildPmixColumns(roles, {}, 30);
    ASSERT_EQ(columns.size(), 24u);
    EXPECT_EQ(columns.back().firstChannel, 23);
}

TEST(PmixColumns, NamesAPairAfterWhatItsTwoNamesShare)
{
    // Words that both names start with are not repeated after the slash. A closing L and R vanish
    // when something is left to name the pair, as in "Main"; " L" and " R" have nothing else, so
    // they keep both letters.
    const struct {
        const char *first, *second, *expected;
    } cases[] = {
        {"Out 1", "Out 2", "Out 1/2"},
        {"Kick", "Snare", "Kick/Snare"},
        {"Main L", "Main R", "Main"},
        {" L", " R", " L/R"},
        {"Aux L", "Main R", "Aux L/Main R"},
        {"Drum Out 3", "Drum Out 4", "Drum Out 3/4"},
        {"Room Left", "Room Right", "Room Left/Right"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pairName(c.first, c.second), c.expected) << c.first << " + " << c.second;
}

} // namespace
} // namespace bt6::host
