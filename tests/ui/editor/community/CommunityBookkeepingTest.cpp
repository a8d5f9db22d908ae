/*
 * Drives the bookkeeping behind community sets by hand, with no network or window: a test plans a
 * request, hands back an answer under that request's token and checks the state left behind.
 * MapCommunityState goes from the lanes of interest to a match set per drum word, then to catalog
 * rows for the ids it still lacks. CommunityUpdateRecord plans version checks and moves an
 * availability value that the caller owns and passes in. Planning has to come before answering,
 * since the token ties the two together.
 */
#include "ui/editor/community/CommunityUpdateRecord.h"
#include "ui/editor/community/MapCommunityState.h"

#include <gtest/gtest.h>

#include <limits>

namespace bt6::ui::editor {
namespace {

namespace cs = core::store::community;
using Code = cs::CommunityStatus::Code;
using Kind = MapCommunityState::Request::Kind;
using Availability = CommunityAvailability;

// Builds the failed outcomes; a successful answer is passed as an empty status instead.
cs::CommunityStatus status(Code code)
{
    return cs::CommunityStatus::make(code, 0);
}

// Fills in just id, version and a name such as "Set a". Handle and preview keep their defaults, so
// a test that checks them sets them on the page afterwards.
cs::CatalogPage pageOf(std::initializer_list<std::pair<const char*, std::uint64_t>> rows)
{
    cs::CatalogPage page;
    for (const auto& [id, version] : rows) {
        cs::CatalogItem item;
        item.qub.id = id;
        item.qub.version = version;
        item.qub.name = std::string("Set ") + id;
        page.items.push_back(item);
    }
    return page;
}

// Every descriptor is finite and identical, so rows differ by id alone unless a test alters a
// value.
cs::MatchSet matchSetOf(std::initializer_list<const char*> ids)
{
    cs::MatchSet set;
    for (const char* id : ids)
        set.items.push_back({id, std::vector<float>(cs::descriptorValues, 0.25f)});
    return set;
}

// Both switches must be on before requests are planned; the tests turn either one off and on again
// to make the state active anew.
MapCommunityState activeState()
{
    MapCommunityState state;
    state.setEnabled(true);
    state.setShown(true);
    return state;
}

TEST(MapCommunityState, InterestsTakeOneEntryPerDrumWordInLaneOrder)
{
    MapCommunityState state;
    // Lanes 4, 5 and 7 share the word "cymbal", so they fold into one entry that keeps the first
    // lane, 4.
    EXPECT_TRUE(state.setInterests({4, 5, 7}));
    ASSERT_EQ(state.interests.size(), 1u);
    EXPECT_EQ(state.interests[0], (MapCommunityState::Interest{"cymbal", 4}));
    // The result tells whether the entries changed: {4, 5} folds to the same cymbal entry at lane
    // 4, hence false.
    EXPECT_FALSE(state.setInterests({4, 5}));
    EXPECT_TRUE(state.setInterests({0, 2}));
    EXPECT_EQ(state.interests[1].word, "hh");
}

TEST(MapCommunityState, MatchSetsThenTheirMissingRowsAreAskedOneAtATime)
{
    auto state = activeState();
    state.setInterests({0});
    state.setPresentIds({"onDisk"});
    // An interest is waiting here, yet an unreachable service yields no request.
    EXPECT_FALSE(state.planRequest(Availability::unreachable));

    const auto matchRequest = state.planRequest(Availability::available);
    ASSERT_TRUE(matchRequest);
    EXPECT_EQ(matchRequest->kind, Kind::matchSet);
    EXPECT_EQ(matchRequest->word, "kick");
    EXPECT_FALSE(state.planRequest(Availability::available)) << "one in flight";

    // A token that doesn't match the request in flight is ignored, so a late answer can't replace
    // the set being loaded.
    state.takeMatchSetAnswer(matchRequest->token + 1, {}, matchSetOf({"x"}));
    EXPECT_EQ(state.matchSets["kick"].state, MapCommunityState::Load::loading);
    // Of "a", "onDisk", "b", "a", the repeat and the id already present drop out, which leaves "a"
    // and "b" to ask for.
    state.takeMatchSetAnswer(matchRequest->token, {}, matchSetOf({"a", "onDisk", "b", "a"}));

    const auto rowsRequest = state.planRequest(Availability::available);
    ASSERT_TRUE(rowsRequest);
    EXPECT_EQ(rowsRequest->kind, Kind::catalog);
    EXPECT_EQ(rowsRequest->ids, (std::vector<std::string>{"a", "b"}));
    // Rows are listed before their details arrive, so the lane can show them as waiting.
    auto waiting = state.rowsForLane(0);
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0].state, MapCommunityState::Row::State::waiting);

    // The answer succeeds but lacks "b", which marks it absent: it leaves the lane, taking the
    // rows from two to one, and isn't requested again.
    state.takeCatalogAnswer(rowsRequest->token, {}, pageOf({{"a", 2}}));
    EXPECT_EQ(state.absentIds, (std::set<std::string>{"b"}));
    EXPECT_FALSE(state.planRequest(Availability::available)) << "absent ids are never asked again";
    const auto rows = state.rowsForLane(0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].state, MapCommunityState::Row::State::ready);
    EXPECT_TRUE(state.rowsForLane(1).empty());
}

TEST(MapCommunityState, FailuresStopOrSwitchOffAndTurningActiveAgainRetries)
{
    auto state = activeState();
    state.setInterests({1});
    auto request = state.planRequest(Availability::available);
    // A cancel isn't a failure: the set returns to notLoaded and the next plan asks for it without
    // any toggling.
    state.takeMatchSetAnswer(request->token, status(Code::Canceled), {});
    EXPECT_EQ(state.matchSets["snare"].state, MapCommunityState::Load::notLoaded);

    request = state.planRequest(Availability::available);
    state.takeMatchSetAnswer(request->token, status(Code::Offline), {});
    EXPECT_EQ(state.matchSets["snare"].state, MapCommunityState::Load::failed);
    EXPECT_FALSE(state.planRequest(Availability::available));

    // Going from hidden to shown is what clears the failure; planning again without it gave
    // nothing above.
    state.setShown(false);
    state.setShown(true);
    request = state.planRequest(Availability::available);
    ASSERT_TRUE(request) << "a failed match set is asked again";
    state.takeMatchSetAnswer(request->token, {}, matchSetOf({"a"}));
    request = state.planRequest(Availability::available);
    ASSERT_EQ(request->kind, Kind::catalog);
    // A failed catalog answer stops further row requests but keeps the row, now marked stopped.
    state.takeCatalogAnswer(request->token, status(Code::Malformed), {});
    EXPECT_TRUE(state.catalogStopped);
    EXPECT_EQ(state.rowsForLane(1)[0].state, MapCommunityState::Row::State::stopped);

    // Turning active again fetches the loaded set again, keeping its data meanwhile.
    state.setEnabled(false);
    state.setEnabled(true);
    request = state.planRequest(Availability::available);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->kind, Kind::matchSet);
    EXPECT_EQ(state.rowsForLane(1).size(), 1u);
    // Unavailable switches the whole state off, yet the set falls back to loaded instead of failed
    // because its earlier data is still held.
    state.takeMatchSetAnswer(request->token, status(Code::Unavailable), {});
    EXPECT_TRUE(state.disabled);
    EXPECT_EQ(state.matchSets["snare"].state, MapCommunityState::Load::loaded);
    EXPECT_FALSE(state.planRequest(Availability::available));
}

TEST(MapCommunityState, MapRowsArePlacedOnlyWithARecordingAndFiniteFeatures)
{
    auto state = activeState();
    state.setInterests({0});
    auto request = state.planRequest(Availability::available);
    auto set = matchSetOf({"a", "b"});
    // One non-finite value out of the whole descriptor is enough to keep "b" off the map.
    set.items[1].descriptor[3] = std::numeric_limits<float>::quiet_NaN();
    state.takeMatchSetAnswer(request->token, {}, set);
    request = state.planRequest(Availability::available);
    EXPECT_TRUE(state.mapRowsForLane(0, nullptr)[0].communityFlag) << "details on the way";
    auto page = pageOf({{"a", 1}, {"b", 1}});
    page.items[0].qub.handle = "maker";
    page.items[0].qub.preview = cs::Preview{0, "hard", "https://cdn.example/a"};
    state.takeCatalogAnswer(request->token, {}, page);

    // The details have arrived, but without a recording to compare with there is still no point.
    EXPECT_FALSE(state.mapRowsForLane(0, nullptr)[0].hasMapPoint);
    lib::Bpsr6 target;
    target.reference = lib::FeatureVector{};
    const auto rows = state.mapRowsForLane(0, &target);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].isCommunity);
    EXPECT_EQ(rows[0].communityId, "a");
    EXPECT_EQ(rows[0].name, "Set a");
    EXPECT_EQ(rows[0].communityText, "maker");
    EXPECT_EQ(rows[0].previewUrl, "https://cdn.example/a");
    EXPECT_FALSE(rows[0].communityFlag);
    EXPECT_TRUE(rows[0].hasMapPoint);
    // The row without a usable descriptor stays in the list and merely has no point.
    EXPECT_FALSE(rows[1].hasMapPoint);
}

TEST(CommunityUpdateRecord, OnlyValidUncheckedIdsAreAskedAndTheFirstRequestProbes)
{
    CommunityUpdateRecord record;
    auto availability = Availability::unknown;
    // The hyphenated id and the one of 33 characters are dropped as invalid; the rest are asked
    // for in sorted order.
    const std::vector<std::string> candidates{"zz", "aa", "with-hyphen", std::string(33, 'a'), "mm"};
    EXPECT_FALSE(record.plan(candidates, false, false, availability));

    // Planning itself moves the availability from unknown to probing, so this check doubles as the
    // probe.
    auto request = record.plan(candidates, true, true, availability);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->ids, (std::vector<std::string>{"aa", "mm", "zz"}));
    EXPECT_EQ(availability, Availability::probing);
    EXPECT_FALSE(record.plan(candidates, true, false, availability));

    record.takeAnswer(request->token, {}, pageOf({{"aa", 4}}), availability);
    EXPECT_EQ(availability, Availability::available);
    EXPECT_EQ(record.newest["aa"], 4u);
    // Just "aa" was answered, but all three ids asked for count as checked; otherwise "mm" and
    // "zz" would be requested over and over.
    EXPECT_EQ(record.checked.size(), 3u);
    EXPECT_FALSE(record.plan(candidates, true, false, availability));
}

TEST(CommunityUpdateRecord, ACancelAsksAgainAFailurePausesUntilShownAndOffStaysOff)
{
    CommunityUpdateRecord record;
    auto availability = Availability::unknown;
    auto request = record.plan({"aa"}, true, true, availability);
    // The cancel undoes the probing state and leaves "aa" unchecked, so the next plan can send it
    // again.
    record.takeAnswer(request->token, status(Code::Canceled), {}, availability);
    EXPECT_EQ(availability, Availability::unknown);

    request = record.plan({"aa"}, true, false, availability);
    ASSERT_TRUE(request) << "a cancelled check is sent again";
    record.takeAnswer(request->token, status(Code::Offline), {}, availability);
    EXPECT_EQ(availability, Availability::unreachable);
    EXPECT_FALSE(record.plan({"aa"}, true, false, availability));

    // The third argument is now true, meaning the library has just been shown, and that lifts the
    // pause after the failure.
    request = record.plan({"aa"}, true, true, availability);
    ASSERT_TRUE(request) << "showing the library again ends the pause";
    record.takeAnswer(request->token, status(Code::Unavailable), {}, availability);
    EXPECT_EQ(availability, Availability::switchedOff);
    // Availability is forced back by hand to show that the record itself remembers being switched
    // off.
    availability = Availability::available;
    EXPECT_FALSE(record.plan({"aa"}, true, true, availability));
}

TEST(CommunityUpdateRecord, LabelsShowProgressWhileDownloadingAndUpdateForAnOlderVersion)
{
    using community::logic::DownloadView;
    CommunityUpdateRecord record;
    record.newest = {{"old", 4}, {"same", 3}, {"unversioned", 9}};
    const std::vector<InstalledCommunitySet> sets{
        {"old", "/lib/old.qub", 3}, {"same", "/lib/same.qub", 3}, {"unversioned", "/lib/u.qub", 0},
        {"running", "/lib/r.qub", 0}};
    // The lookup reports 140 percent on purpose, to exercise the upper limit of the progress
    // label.
    const auto labels = updateLabels(sets, record, [](const std::string& id) {
        return id == "running" || id == "unversioned" ? DownloadView{DownloadView::Downloading, 140} : DownloadView{};
    });
    // "same" has version 3 both on disk and in the record, so it gets no label and three of the
    // four sets remain.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels.at("/lib/old.qub"), (CommunityLabel{CommunityLabel::Kind::update, 0}));
    // 140 is capped at 100.
    EXPECT_EQ(labels.at("/lib/r.qub"), (CommunityLabel{CommunityLabel::Kind::progress, 100}));
    // A running download wins even though the record lists version 9 for this set.
    EXPECT_EQ(labels.at("/lib/u.qub").kind, CommunityLabel::Kind::progress);
    // The download lookup is optional: with none given, the older version still gets its label.
    EXPECT_EQ(updateLabels({{"old", "/lib/old.qub", 3}}, record, nullptr).size(), 1u);
}

} // namespace
} // namespace bt6::ui::editor
