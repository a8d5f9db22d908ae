/*
 * Checks how collapseArticulationRows turns rows that share a set name into one row per set: which
 * row is chosen, what it inherits from the others and where it lands. The rows are built in memory
 * and passed straight in, so the tests share no state.
 */
#include "ui/library/model/ArticulationRows.h"

#include "ui/library/support/LibraryRows.h"

#include <gtest/gtest.h>

namespace bt6::ui::library {
namespace {

using test::namesOf;

QubEntry soundOf(const std::string& set, std::int64_t articulation, int matchPercent, int tags)
{
    QubEntry entry = test::row(set + " (" + std::to_string(articulation) + ")", "/lib/" + set + ".qub", articulation);
    entry.setName = set;
    entry.matchPercent = matchPercent;
    entry.tags = tags;
    return entry;
}

TEST(ArticulationRows, BestRowStandsForItsSetWithAllTags)
{
    const auto collapsed =
        collapseArticulationRows({soundOf("Snare", 1, 40, 0b001), soundOf("Snare", 2, 75, 0b010),
                                  soundOf("Snare", 3, 75, 0b100)});
    ASSERT_EQ(collapsed.size(), 1u);
    EXPECT_EQ(collapsed[0].name, "Snare");
    EXPECT_EQ(collapsed[0].matchPercent, 75);
    EXPECT_EQ(collapsed[0].altArticulation, 2) << "the first of the equal best";
    EXPECT_FALSE(collapsed[0].articulation);
    // The tags are joined across the folded rows: 0b001, 0b010 and 0b100 give 0b111, though the
    // chosen row had just 0b010.
    EXPECT_EQ(collapsed[0].tags, 0b111);
}

TEST(ArticulationRows, RankedBeatsUnrankedAndLeadsTheList)
{
    QubEntry offer = test::offer("Deluxe", "");
    QubEntry unclassified = soundOf("Kit", 1, -1, 0);
    unclassified.isArticulationRow = true;
    const auto collapsed = collapseArticulationRows({soundOf("Zed", 1, -1, 0), offer, soundOf("Alpha", 1, -1, 0),
                                                     soundOf("Kit", 2, -1, 0), soundOf("Kit", 1, 30, 0),
                                                     unclassified});
    // Kit leads through its 30 percent, unranked sets follow by name, and the offer comes last
    // although Deluxe would sort before Kit. The row with isArticulationRow set is not folded into
    // Kit.
    EXPECT_EQ(namesOf(collapsed),
              (std::vector<std::string>{"Kit", "Alpha", "Kit (Unclassified)", "Zed", "Deluxe"}));
    EXPECT_EQ(collapsed[0].matchPercent, 30);
}

TEST(ArticulationRows, UnrankedPreferTheMapThenTheLowerArticulation)
{
    QubEntry onMap = soundOf("Hat", 5, -1, 0);
    // A map point outranks the articulation number, so 5 wins over 2.
    onMap.hasMapPoint = true;
    EXPECT_EQ(collapseArticulationRows({soundOf("Hat", 2, -1, 0), onMap})[0].altArticulation, 5);
    EXPECT_EQ(collapseArticulationRows({soundOf("Hat", 4, -1, 0), soundOf("Hat", 2, -1, 0)})[0].altArticulation, 2);
    EXPECT_TRUE(collapseArticulationRows({}).empty());
}

} // namespace
} // namespace bt6::ui::library
