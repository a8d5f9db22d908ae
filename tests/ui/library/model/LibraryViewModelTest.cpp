/*
 * Drives LibraryViewModel through lane changes, picks, load notices and new lists, and checks
 * which map group, entry and filters result. Several tests depend on the order of calls: a pick or
 * load notice holds the map group, so a later setLane behaves differently than on a fresh model. A
 * reveal stays pending until a list holds the set and the browser is not showing. The last tests
 * link models as peers and switch singleLaneMode, where hat or tom rows of one set are merged.
 */
#include "ui/library/model/LibraryViewModel.h"

#include "ui/library/support/LibraryRows.h"

#include <gtest/gtest.h>

namespace bt6::ui::library {
namespace {

using test::articulationRow;
using test::namesOf;
using test::row;

TEST(LibraryViewModel, StartsOnTheSnareMapWithNothingChosen)
{
    LibraryViewModel model;
    EXPECT_EQ(model.shared.lane, core::Lane::Snare);
    EXPECT_EQ(model.shared.mode, "map");
    EXPECT_EQ(model.mapGroup(), 1);
    EXPECT_FALSE(model.shared.groupHeld);
    EXPECT_FALSE(model.shared.filters.favouritesOnly);
    EXPECT_EQ(model.shared.filters.allChipsMask, 63);
    for (int lane = 0; lane < core::laneCount; ++lane) {
        EXPECT_EQ(model.shared.filters.chipMasks[lane], 0);
        EXPECT_EQ(model.feed.recordedMapPoints[lane], (MapPoint{500.0, 260.0}));
    }
    EXPECT_EQ(model.store.lane, 1);
    EXPECT_EQ(model.store.index, -1);
    EXPECT_EQ(model.store.state, 0);
    EXPECT_EQ(model.currentEntry(), nullptr);
}

TEST(LibraryViewModel, LaneGroupingsFollowTheirTables)
{
    // Lanes 2, 4, 5 and 6 share map group 3, while the chips keep lane 2 apart from 4 and 5. A
    // lane of -1 gets the same groups as lane 6.
    const int mapGroups[]{0, 1, 3, 2, 3, 3, 3};
    const int chipGroups[]{0, 1, 2, 3, 4, 4, 5};
    for (int lane = 0; lane <= 6; ++lane) {
        EXPECT_EQ(mapGroupOf(lane), mapGroups[lane]) << lane;
        EXPECT_EQ(chipGroupOf(lane), chipGroups[lane]) << lane;
    }
    EXPECT_EQ(mapGroupOf(-1), 3);
    EXPECT_EQ(chipGroupOf(-1), 5);
    EXPECT_EQ(primaryLaneOf(2), core::Lane::Toms);
    EXPECT_EQ(primaryLaneOf(3), core::Lane::Hat);
}

TEST(LibraryViewModel, LaneChangeResetsTheMapOnlyAcrossGroups)
{
    LibraryViewModel model;
    model.setLane(core::Lane::Kick, false);
    // mapGeneration counts the map resets: snare to kick makes 1, kick to snare 2, snare to hat 3,
    // and hat to crash adds none because the group stays 3.
    EXPECT_EQ(model.shared.mapGeneration, 1u);
    model.current.cursor = 4;
    model.setLane(core::Lane::Snare, false);
    EXPECT_EQ(model.shared.mapGeneration, 2u);
    EXPECT_EQ(model.current.cursor, 0);

    model.setLane(core::Lane::Hat, false);
    EXPECT_EQ(model.shared.mapGeneration, 3u);
    model.setLane(core::Lane::Crash, false);
    EXPECT_EQ(model.shared.mapGeneration, 3u) << "hat and crash share a map";
    EXPECT_EQ(model.mapGroup(), 3);

    model.setLane(99, false);
    EXPECT_EQ(model.shared.lane, core::Lane::Crash) << "clamped to the crash, which it already is";
}

TEST(LibraryViewModel, AfterAPickALaneChangeKeepsTheOldMap)
{
    LibraryViewModel model;
    model.setLaneList(core::Lane::Snare, {row("Tight"), row("Fat")});
    model.select("/lib/Fat.qub", std::nullopt, false);
    ASSERT_EQ(model.current.cursor, 1);

    // The same call on a fresh model would move the map to the kick. The pick has led to a held
    // group, so the lane changes while the snare's map, the selection and the cursor stay.
    model.setLane(core::Lane::Kick, false);
    EXPECT_TRUE(model.shared.groupHeld);
    EXPECT_EQ(model.mapGroup(), 1);
    EXPECT_EQ(model.shared.selection->path, "/lib/Fat.qub") << "rebuilt without a selection reset";
    EXPECT_EQ(model.current.cursor, 1);
}

TEST(LibraryViewModel, ALaneThatPlaysNoSetShowsItsGroupWithNothingChosen)
{
    LibraryViewModel model;
    model.setLaneList(core::Lane::Snare, {row("Crack"), row("Fat")});
    model.setLaneList(core::Lane::Kick, {row("Boom")});
    ASSERT_NE(model.currentEntry(), nullptr) << "a fresh list's first row is current";

    // Forgetting the lane in view clears both the marked entry and the selection, and this
    // outlives a new list, which otherwise would mark its first row.
    model.forgetLoaded(core::Lane::Snare);
    EXPECT_EQ(model.currentEntry(), nullptr);
    EXPECT_FALSE(model.shared.selection);
    model.setLaneList(core::Lane::Snare, {row("Crack"), row("Fat"), row("Wires")});
    EXPECT_EQ(model.currentEntry(), nullptr) << "a new list marks nothing either";

    // A lane left for one in another group that holds nothing.
    model.noteLoaded(core::Lane::Snare, "/lib/Fat.qub", std::nullopt, std::nullopt);
    ASSERT_NE(model.currentEntry(), nullptr);
    model.setLane(core::Lane::Kick, false);
    // For the lane in view this also leaves the map on that lane's group, whatever the earlier
    // load notice had held.
    model.forgetLoaded(core::Lane::Kick);
    EXPECT_EQ(model.mapGroup(), mapGroupOf(core::Lane::Kick));
    EXPECT_EQ(model.currentEntry(), nullptr);

    // Another lane's notice leaves the lane in view alone.
    model.noteLoaded(core::Lane::Kick, "/lib/Boom.qub", std::nullopt, std::nullopt);
    model.forgetLoaded(core::Lane::Snare);
    ASSERT_NE(model.currentEntry(), nullptr);
    EXPECT_EQ(model.currentEntry()->name, "Boom");
}

TEST(LibraryViewModel, OnlyTheThreeModesAreTaken)
{
    LibraryViewModel model;
    test::Notifications seen;
    seen.watch(model);
    // An unknown mode is ignored and repeating the current one is no change, so three calls give
    // one notification.
    model.setMode("grid");
    model.setMode("browser");
    model.setMode("browser");
    EXPECT_EQ(model.shared.mode, "browser");
    EXPECT_EQ(seen.modes, std::vector<std::string>{"browser"});
}

TEST(LibraryViewModel, LoadNoticeRevealsTheSetOnceAListHoldsIt)
{
    LibraryViewModel model;
    model.setLaneList(core::Lane::Snare, {row("Tight")});
    // The kick's list is still empty, so the notice can only be remembered; the later setLaneList
    // brings Boom and completes the reveal itself.
    model.noteLoaded(core::Lane::Kick, "/lib/Boom.qub", std::nullopt, std::nullopt);
    EXPECT_TRUE(model.shared.revealPending);
    EXPECT_EQ(model.mapGroup(), 0) << "the kick's group is held on the map";
    EXPECT_EQ(model.shared.revealCount, 0u);

    model.setLaneList(core::Lane::Kick, {row("Other"), row("Boom")});
    EXPECT_FALSE(model.shared.revealPending);
    EXPECT_EQ(model.shared.revealCount, 1u);
    ASSERT_NE(model.currentEntry(), nullptr);
    EXPECT_EQ(model.currentEntry()->name, "Boom");
}

TEST(LibraryViewModel, RevealWaitsWhileTheBrowserShows)
{
    LibraryViewModel model;
    model.setLaneList(core::Lane::Snare, {row("Tight")});
    model.setMode("browser");
    // In browser mode the pick and the commit leave the reveal pending; going back to the map
    // carries it out, once.
    model.select("/lib/Tight.qub", std::nullopt, false);
    model.commit();
    EXPECT_TRUE(model.shared.revealPending);
    model.setMode("map");
    EXPECT_FALSE(model.shared.revealPending);
    EXPECT_EQ(model.shared.revealCount, 1u);
}

TEST(LibraryViewModel, RevealClearsTheFiltersThatHideTheSet)
{
    LibraryViewModel model;
    QubEntry fat = row("Fat");
    fat.tags = 0b10;
    model.setLaneList(core::Lane::Snare, {row("Tight"), fat});
    struct ChipReports : LibraryModelListener {
        std::vector<std::pair<int, int>> masks;
        void chipMaskChanged(LibraryViewModel&, int group, int mask) override { masks.emplace_back(group, mask); }
    } chipReports;
    model.addListener(chipReports);
    // Fat fails the search text and the chip mask, as tags 0b10 and mask 0b01 share no bit. The
    // filters are written directly, without a setter, so the one report expected below comes from
    // select: group 1, mask 0.
    model.shared.filters.searchText = "tig";
    model.shared.filters.favouritesOnly = true;
    model.shared.filters.chipMasks[chipGroupOf(core::Lane::Snare)] = 0b01;

    model.select("/lib/Fat.qub", std::nullopt, false);
    EXPECT_EQ(model.shared.filters.searchText, "");
    EXPECT_FALSE(model.shared.filters.favouritesOnly);
    EXPECT_EQ(model.chipMask(), 0);
    EXPECT_EQ(chipReports.masks, (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST(LibraryViewModel, ABatchOfListsNotifiesOnce)
{
    LibraryViewModel model;
    test::Notifications seen;
    seen.watch(model);
    // While notifications are held, the lists are still taken and just the report waits; the
    // release sends one for the whole batch.
    model.holdNotifications();
    for (int lane = 0; lane < core::laneCount; ++lane) {
        model.setLaneList(lane, {row("Set " + std::to_string(lane))});
        model.setCommunityList(lane, {row("Shared " + std::to_string(lane))});
    }
    EXPECT_EQ(seen.changed, 0);
    model.releaseNotifications();
    EXPECT_EQ(seen.changed, 1);
    EXPECT_TRUE(model.lanes.community[core::Lane::Ride][0].isCommunity);
    // The ride is lane 4, so the loop has already stored this row; false tells the caller that
    // nothing changed.
    EXPECT_FALSE(model.setCommunityList(core::Lane::Ride, {row("Shared 4")})) << "an equal list is dropped";
}

TEST(LibraryViewModel, NewListKeepsTheCursorOnTheSameEntry)
{
    LibraryViewModel model;
    model.setLaneList(core::Lane::Snare, {row("A"), row("B"), row("C")});
    model.setCursor(2);
    // The cursor follows the entry, not the position: C moves from index 2 to 0, and keeping 2
    // would point past the end of a list of two.
    model.setLaneList(core::Lane::Snare, {row("C"), row("A")});
    EXPECT_EQ(model.currentEntry()->name, "C");
    EXPECT_EQ(model.current.cursor, 0);

    model.setLaneList(core::Lane::Snare, {row("X"), row("Y")});
    EXPECT_EQ(model.currentEntry()->name, "X") << "the entry is gone: the lane's first row";
}

// Two separate linked pairs with the same rows in the four models, so the peer can find a picked
// set in its own list and a leak into the other pair would show.
struct LinkedOwners {
    LibraryViewModel pageFirst, pageSecond, paneFirst, paneSecond;
    LinkedOwners()
    {
        for (auto* model : {&pageFirst, &pageSecond, &paneFirst, &paneSecond})
            model->setLaneList(core::Lane::Snare, {row("Tight"), row("Fat")});
        pageFirst.setLane(paneFirst.shared.lane, false);
        LibraryViewModel::linkPeers(pageFirst, paneFirst);
        LibraryViewModel::linkPeers(pageSecond, paneSecond);
    }
};

TEST(LibraryViewModel, APickCrossesToThePeerOnly)
{
    LinkedOwners owners;
    owners.pageFirst.setMode("community");
    owners.pageFirst.setSearchText("fa");
    owners.pageFirst.select("/lib/Fat.qub", std::nullopt, false);

    const auto& pane = owners.paneFirst;
    ASSERT_TRUE(pane.shared.selection);
    EXPECT_EQ(pane.shared.selection->path, "/lib/Fat.qub");
    EXPECT_EQ(pane.shared.mode, "community");
    EXPECT_EQ(pane.shared.filters.searchText, "fa");
    EXPECT_EQ(owners.paneFirst.current.cursor, 1);
    // Some other selection may exist here, so the check rules out the picked path and nothing
    // more.
    EXPECT_FALSE(owners.pageSecond.shared.selection && owners.pageSecond.shared.selection->path == "/lib/Fat.qub");
    EXPECT_EQ(owners.paneSecond.shared.mode, "map");
    EXPECT_EQ(owners.paneSecond.shared.filters.searchText, "");
}

TEST(LibraryViewModel, DestroyingAModelUnlinksItsPeer)
{
    LibraryViewModel page;
    {
        LibraryViewModel pane;
        LibraryViewModel::linkPeers(page, pane);
        EXPECT_EQ(page.peer, &pane);
    }
    // The destructor has to clear the other side's pointer, or page.peer would still point at a
    // destroyed model.
    EXPECT_EQ(page.peer, nullptr);
}

TEST(LibraryViewModel, SingleLaneModeMergesHatRowsOfModelsWithABase)
{
    const std::vector<QubEntry> hats{row("Hat A", "/lib/ha.qub", 1), row("Hat A", "/lib/ha.qub", 2),
                                     row("Hat B", "/lib/hb.qub", 1)};
    LibraryViewModel first, second;
    for (auto* model : {&first, &second}) {
        model->setLaneList(core::Lane::Hat, std::vector(hats));
        model->singleLaneMode = true;
    }
    // Merging needs three things together: singleLaneMode, a base snapshot and the hat as the
    // current lane. The two rows of Hat A then become one, so three rows turn into two.
    first.takeBaseSnapshot();
    first.setLane(core::Lane::Hat, false);
    second.setLane(core::Lane::Hat, false);
    EXPECT_EQ(first.laneList(core::Lane::Hat).size(), 2u);
    EXPECT_EQ(second.laneList(core::Lane::Hat).size(), 3u) << "no base snapshot, no merge";

    first.setLaneList(core::Lane::Hat, std::vector(hats));
    EXPECT_EQ(first.laneList(core::Lane::Hat).size(), 2u) << "new lists are merged too";
    first.setLane(core::Lane::Snare, false);
    EXPECT_EQ(first.laneList(core::Lane::Hat).size(), 3u) << "leaving the hat restores the rows";
}

TEST(LibraryViewModel, MergeKeepsAnOffersPurchaseProgress)
{
    LibraryViewModel model;
    model.setLaneList(core::Lane::Toms,
                      {row("Tom", "/lib/t.qub", 1), row("Tom", "/lib/t.qub", 2), test::offer("Deluxe", "")});
    model.takeBaseSnapshot();
    // The progress is written after the snapshot, so rows rebuilt from the base alone would lack
    // it. Merging the two Tom rows also moves the offer from index 2 to 1.
    model.lanes.shown[core::Lane::Toms][2].purchasing = true;
    model.lanes.shown[core::Lane::Toms][2].percent = 40;
    model.singleLaneMode = true;
    model.setLane(core::Lane::Toms, false);
    ASSERT_EQ(model.laneList(core::Lane::Toms).size(), 2u);
    EXPECT_TRUE(model.laneList(core::Lane::Toms)[1].purchasing);
    EXPECT_EQ(model.laneList(core::Lane::Toms)[1].percent, 40);
}

} // namespace
} // namespace bt6::ui::library
