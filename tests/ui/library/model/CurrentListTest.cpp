/*
 * Exercises how LibraryViewModel builds the list it shows from the lists of separate lanes, then
 * filters, searches and addresses it. Tests feed lanes through setLaneList, pick one with setLane,
 * and read the outcome from current or visibleRows. A row has two addresses: its lane and index
 * there, held in a LibraryRowRef, and its position in the current list; rowIndexOf turns the first
 * into the second. Later tests cover map hits, the lasso and finding a stored selection in a
 * changed list.
 */
#include "ui/library/model/LibraryViewModel.h"

#include "ui/library/support/LibraryRows.h"
#include "ui/library/support/QuietLibrary.h"

#include <gtest/gtest.h>

namespace bt6::ui::library {
namespace {

using test::articulationRow;
using test::dot;
using test::namesOf;
using test::row;

// Fills three lanes that share a map, plus the kick outside it. The articulation rows have
// lower-case file names, so their paths differ from those of the whole sets, which the path lookup
// test relies on.
void fillWithCymbals(LibraryViewModel& model)
{
    model.setLaneList(core::Lane::Hat, {row("Hat"), articulationRow("Hat (Open)", "/lib/hat.qub", 2)});
    model.setLaneList(core::Lane::Ride, {row("Ride"), articulationRow("Ride (Bell)", "/lib/ride.qub", 3)});
    model.setLaneList(core::Lane::Crash, {row("Crash")});
    model.setLaneList(core::Lane::Kick, {row("Kick"), articulationRow("Kick (Sub)", "/lib/kick.qub", 1)});
}

TEST(LibraryCurrentList, HoldsTheGroupsWholeSetsThenThePrimaryLanesArticulations)
{
    LibraryViewModel model;
    fillWithCymbals(model);
    model.setLane(core::Lane::Hat, false);
    model.ensureRows();
    EXPECT_EQ(namesOf(model.current.entries), (std::vector<std::string>{"Hat", "Ride", "Crash", "Hat (Open)"}));
    EXPECT_EQ(model.rowIndexOf(core::Lane::Ride, 1), -1) << "the ride's articulation row has no place";
    // Three whole sets come first, so the hat's own row 1 lands at position 3. A row that has no
    // place in the list gives -1.
    EXPECT_EQ(model.rowIndexOf(core::Lane::Hat, 1), 3);
    EXPECT_EQ(model.rowIndexOf(core::Lane::Kick, 0), -1);

    model.setLane(core::Lane::Kick, true); // keeps the cymbal map
    model.ensureRows();
    EXPECT_EQ(namesOf(model.current.entries), (std::vector<std::string>{"Hat", "Ride", "Crash", "Hat (Open)"}))
        << "a held group shows its own primary lane's articulations";
}

TEST(LibraryCurrentList, MergesTheGroupsLanesBySimilarityKeepingEachLanesOrder)
{
    const auto ranked = [](const char* name, int percent) {
        QubEntry entry = row(name);
        entry.similarityPercent = percent;
        return entry;
    };
    LibraryViewModel model;
    model.setLaneList(core::Lane::Hat, {ranked("Hat A", 40), ranked("Hat B", 11), ranked("Hat C", -1)});
    // The merge compares the front rows of the lanes: 63 beats 40 and 47, then 47 beats both 40s,
    // then the hat wins the tie at 40. Ride C has 55 but waits behind Ride B, because a lane's
    // list is not re-sorted.
    model.setLaneList(core::Lane::Ride, {ranked("Ride A", 63), ranked("Ride B", 40), ranked("Ride C", 55)});
    model.setLaneList(core::Lane::Crash, {ranked("Crash", 47), articulationRow("Crash (Choke)", "/lib/c.qub", 2)});
    model.setLane(core::Lane::Hat, false);
    model.ensureRows();
    EXPECT_EQ(namesOf(model.current.entries), (std::vector<std::string>{"Ride A", "Crash", "Hat A", "Ride B", "Ride C",
                                                                        "Hat B", "Hat C"}))
        << "a tie goes to the earlier lane, a lane's own order stands, an unknown similarity comes last";
    EXPECT_EQ(model.current.rows[1], (LibraryRowRef{core::Lane::Crash, 0}));
    EXPECT_EQ(model.rowIndexOf(core::Lane::Hat, 1), 5);
}

TEST(LibraryCurrentList, ACymbalThatRideAndCrashBothListIsShownOnceOnTheLaneItLoadsTo)
{
    using Refs = std::vector<LibraryRowRef>;
    constexpr int ride = core::Lane::Ride, crash = core::Lane::Crash, hat = core::Lane::Hat;
    const std::vector<QubEntry> cymbals{row("Crash"), row("Ride"), row("Ride", "/lib/Ride.qub", 2), row("Bronze 20")};
    struct Case {
        bool singleLaneMode;
        int lane;
        Refs shown;
        const char* why;
    };
    // Bronze 20 has no lane in its name: without singleLaneMode it shows on the crash when that is
    // the current lane and on the ride when the hat is. The entries named Crash and Ride then keep
    // to their own lanes.
    const Case cases[]{
        {true, crash, {{hat, 0}, {crash, 0}, {crash, 1}, {crash, 2}, {crash, 3}}, "loads go to the current lane"},
        {true, hat, {{hat, 0}, {ride, 0}, {ride, 1}, {ride, 2}, {ride, 3}}, "off the two, as the ride's"},
        {false, hat, {{hat, 0}, {ride, 1}, {ride, 2}, {ride, 3}, {crash, 0}}, "a crash loads onto the crash lane"},
        {false, crash, {{hat, 0}, {ride, 1}, {ride, 2}, {crash, 0}, {crash, 3}}, "a ride onto the ride lane"},
    };
    for (const Case& c : cases) {
        LibraryViewModel model;
        model.singleLaneMode = c.singleLaneMode;
        model.setLaneList(hat, {row("Hat")});
        model.setLaneList(ride, std::vector(cymbals));
        model.setLaneList(crash, std::vector(cymbals));
        model.setLane(c.lane, false);
        Refs shown;
        // visibleRows gives positions in the current list, so lane and index have to be looked up
        // in current.rows.
        for (const int visible : model.visibleRows())
            shown.push_back(model.current.rows[visible]);
        EXPECT_EQ(shown, c.shown) << c.why;
    }

    LibraryViewModel model;
    model.setLaneList(ride, std::vector(cymbals));
    model.setLaneList(crash, {row("Only Crash")});
    model.setLane(hat, false);
    EXPECT_EQ(model.visibleRows().size(), 5u) << "a set that one of the two lists alone stays";
}

TEST(LibraryFilters, QueryFoldsOnlyAsciiLetters)
{
    EXPECT_TRUE(LibraryFilters::matchesQuery("tight snare", "TIGHT"));
    EXPECT_TRUE(LibraryFilters::matchesQuery("anything", ""));
    // The bytes A9 and 89 differ by 0x20 just as ASCII cases do, but they lie outside the ASCII
    // letters, so folding must leave them alone.
    EXPECT_FALSE(LibraryFilters::matchesQuery("\xC3\xA9tude", "\xC3\x89TUDE")) << "É is not folded";
    EXPECT_FALSE(LibraryFilters::matchesQuery("snare", "kick"));
}

TEST(LibraryCurrentList, ChipsFilterByTagAndByChipGroup)
{
    LibraryViewModel model;
    model.setLane(core::Lane::Hat, false);
    QubEntry tagged = row("Tagged");
    tagged.tags = 0b100;
    const int hatChips = chipGroupOf(core::Lane::Hat);

    EXPECT_TRUE(model.passesFilters(tagged, core::Lane::Ride));
    model.shared.filters.chipMasks[hatChips] = 63;
    EXPECT_TRUE(model.passesFilters(tagged, core::Lane::Ride)) << "all chips are as good as none";

    model.shared.filters.chipMasks[hatChips] = 0b100;
    EXPECT_TRUE(model.passesFilters(tagged, core::Lane::Hat));
    EXPECT_FALSE(model.passesFilters(tagged, core::Lane::Ride)) << "one chip hides the other chip groups";
    // 0b010 shares no bit with the row's 0b100, so the row is hidden even in the chip group that
    // the mask belongs to.
    model.shared.filters.chipMasks[hatChips] = 0b010;
    EXPECT_FALSE(model.passesFilters(tagged, core::Lane::Hat));
}

TEST(LibraryCurrentList, NearestDotPrefersTheShownGroupThenTheCursor)
{
    LibraryViewModel model;
    // From (100, 100) the three dots are equally far: 10 units, or 100 when squared, and the limit
    // is compared with the squared value. The tie is settled by the shown group, here the snare's,
    // and inside it by the cursor.
    model.setLaneList(core::Lane::Kick, {dot("Kick", 110, 100)});
    model.setLaneList(core::Lane::Snare, {dot("Snare A", 90, 100), dot("Snare B", 100, 110)});
    const auto unpack = [](std::uint64_t packed) { return LibraryRowRef::unpack(packed); };

    EXPECT_EQ(unpack(model.nearestMapRow(100, 100, 200)), (LibraryRowRef{core::Lane::Snare, 0}));
    model.setCursor(1);
    EXPECT_EQ(unpack(model.nearestMapRow(100, 100, 200)), (LibraryRowRef{core::Lane::Snare, 1}));
    EXPECT_EQ(model.nearestMapRow(100, 100, 100), LibraryRowRef::none) << "a dot at the limit is not found";
    // The squared distances are now 25 for the kick, 625 for Snare A and 325 for Snare B, so just
    // the kick is within 200, although its group is not shown.
    EXPECT_EQ(unpack(model.nearestMapRow(115, 100, 200)), (LibraryRowRef{core::Lane::Kick, 0}));
}

TEST(LibraryCurrentList, ACrashDotChoosesTheCrashCopyWhereLoadsGoToTheRowsLane)
{
    QubEntry offMap = row("Starter Crash");
    offMap.mapX = offMap.mapY = 100;
    const auto unpack = [](std::uint64_t packed) { return LibraryRowRef::unpack(packed); };
    for (const bool singleLaneMode : {false, true}) {
        LibraryViewModel model;
        model.singleLaneMode = singleLaneMode;
        // Both lists hold the two cymbals in the same order, so index 1 is the crash in either
        // lane and the lane alone tells which copy was hit.
        model.setLaneList(core::Lane::Ride, {dot("Starter Ride", 50, 50), dot("Starter Crash", 100, 100)});
        model.setLaneList(core::Lane::Crash, {row("Starter Ride"), offMap});
        model.setLane(core::Lane::Hat, false);
        EXPECT_EQ(unpack(model.nearestMapRow(100, 100, 200)),
                  (LibraryRowRef{singleLaneMode ? core::Lane::Ride : core::Lane::Crash, 1}));
        EXPECT_EQ(unpack(model.nearestMapRow(50, 50, 200)), (LibraryRowRef{core::Lane::Ride, 0}));
    }
}

TEST(LibraryCurrentList, EmptyLassoRemovesTheLasso)
{
    LibraryViewModel model;
    model.setLaneList(core::Lane::Snare, {dot("A", 10, 10), dot("B", 50, 50), dot("C", 90, 90)});
    // The rectangle from 40 to 100 takes in B at 50 and C at 90, which are rows 1 and 2. The
    // second one below holds no dot, so the lasso is dropped instead of leaving an empty list.
    model.lassoSelect(40, 40, 100, 100);
    ASSERT_TRUE(model.current.lasso);
    EXPECT_EQ(model.visibleRows(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(model.communityDots().empty());
    model.lassoSelect(200, 200, 300, 300);
    EXPECT_FALSE(model.current.lasso);
    EXPECT_EQ(model.visibleRows().size(), 3u);
}

TEST(LibraryCurrentList, StrictFindRefusesAnAmbiguousPath)
{
    LibraryViewModel model;
    const LibrarySelection byPath{.path = "/lib/s.qub"};
    const std::vector<QubEntry> twoArticulations{row("S (1)", "/lib/s.qub", 1), row("S (2)", "/lib/s.qub", 2)};
    // The third argument asks for a strict match: a bare path that fits two articulations gives
    // -1, while a loose search takes the first.
    EXPECT_EQ(model.findEntry(twoArticulations, byPath, true, false), -1);
    EXPECT_EQ(model.findEntry(twoArticulations, byPath, false, false), 0);
    const std::vector<QubEntry> twoWhole{row("S", "/lib/s.qub"), row("S again", "/lib/s.qub")};
    // Two whole sets with one path do not count as ambiguous; the later one is returned.
    EXPECT_EQ(model.findEntry(twoWhole, byPath, true, false), 1);

    LibrarySelection second = byPath;
    second.articulation = 2;
    EXPECT_EQ(model.findEntry(twoArticulations, second, true, false), 1);
    second.articulation = 7;
    const std::vector<QubEntry> withWhole{row("S (1)", "/lib/s.qub", 1), row("S", "/lib/s.qub")};
    EXPECT_EQ(model.findEntry(withWhole, second, true, false), 1) << "the whole set stands in";
}

TEST(LibraryCurrentList, MovedSetIsFoundByIdentityAskingAtMostFourTimes)
{
    LibraryViewModel model;
    const SetIdentity id{1, 2, 3};
    LibrarySelection moved{.path = "/old/Kits/Snare.qub", .id = id};

    // A version 6 entry is accepted on its identity; the test has installed no sets hook yet that
    // could confirm it.
    QubEntry v6 = row("Snare", "/new/Kits/Snare.qub");
    v6.id = id;
    EXPECT_EQ(model.findEntry({row("Other"), v6}, moved, false, true), 1);

    auto legacySets = [&](std::initializer_list<const char*> paths) {
        std::vector<QubEntry> sets;
        for (const char* path : paths) {
            QubEntry entry = row("Legacy", path);
            entry.id = id;
            entry.isVersion6 = false;
            sets.push_back(entry);
        }
        return sets;
    };
    struct Asked final : test::QuietSets {
        std::vector<std::string> candidates;
        int questions = 0;
        bool answer = true;
        bool isSameFile(const std::string&, const std::string& candidate) override
        {
            candidates.push_back(candidate);
            ++questions;
            return answer;
        }
    } sets;
    model.hooks.sets = &sets;
    const auto& asked = sets.candidates;
    // Candidates are weighed by how many trailing path parts agree with the old path. The first
    // shares Snare.qub, so it is asked about and taken with 1; /z/1 has 0 and the third again 1,
    // so both are passed over; the last also shares Kits, has 2 and replaces the first.
    const auto confirmed = legacySets({"/a/x/Snare.qub", "/z/1", "/q/y/Snare.qub", "/b/Kits/Snare.qub"});
    EXPECT_EQ(model.findEntry(confirmed, moved, false, true), 3);
    EXPECT_EQ(asked, (std::vector<std::string>{"/a/x/Snare.qub", "/b/Kits/Snare.qub"}))
        << "a count no higher than the best taken is not asked about";

    sets.questions = 0;
    sets.answer = false;
    const auto& questions = sets.questions;
    // A refusal leaves the best count at 0, so the next candidate is worth asking about again. Six
    // would qualify, but the search gives up after four questions.
    EXPECT_EQ(model.findEntry(legacySets({"/1/Snare.qub", "/2/Snare.qub", "/3/Snare.qub", "/4/Snare.qub",
                                          "/5/Snare.qub", "/6/Snare.qub"}),
                              moved, false, true),
              -1);
    EXPECT_EQ(questions, 4);
}

TEST(LibraryCurrentList, SignatureFollowsNamesAndPercentages)
{
    LibraryViewModel model;
    model.setLaneList(core::Lane::Snare, {row("A")});
    const auto before = model.listSignature();
    model.lanes.shown[core::Lane::Snare][0].matchPercent = 50;
    // Writing to lanes.shown bypasses setLaneList, so the current list has to be marked dirty by
    // hand or the signature could come from stale rows.
    model.current.dirty = true;
    EXPECT_NE(model.listSignature(), before);
    model.lanes.shown[core::Lane::Snare][0].matchPercent = 0;
    model.current.dirty = true;
    EXPECT_EQ(model.listSignature(), before);
}

TEST(LibraryCurrentList, LaneGroupOfPathSkipsArticulationsAndOffers)
{
    LibraryViewModel model;
    fillWithCymbals(model);
    EXPECT_EQ(model.laneGroupOfPath("/lib/Ride.qub"), chipGroupOf(core::Lane::Ride));
    // The kick's whole set has a capital K in its path, so the lookup also depends on case.
    EXPECT_EQ(model.laneGroupOfPath("/lib/kick.qub"), otherChipGroup) << "listed as an articulation only";
    EXPECT_EQ(model.laneGroupOfPath(""), otherChipGroup);
}

} // namespace
} // namespace bt6::ui::library
