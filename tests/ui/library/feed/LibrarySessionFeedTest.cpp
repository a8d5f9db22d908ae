/*
 * Checks how a library index becomes one list of rows per lane, with similarity figures,
 * favourites and map points. Small helpers make records and a snapshot, hooks hand these to a
 * feed, and rebuild writes the result into a LibraryViewModel that the tests then read. Without a
 * builder the result is in the model when rebuild returns. With one, the work runs on the
 * builder's thread and the result waits as a posted call, so those tests hold the thread and the
 * queue by hand to fix the order of events.
 */
#include "ui/library/feed/LibrarySessionFeed.h"

#include "library/similarity/Similarity.h"
#include "ui/library/feed/MapPointRule.h"
#include "ui/library/support/LibraryRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>

namespace bt6::ui::library {
namespace {

using lib::DrumType;
using lib::IndexRecord;
using test::namesOf;

// Features at a chosen offset from the map's mean: every third value moves by shift scales, the
// others by half as much the other way. A shift of 0 is the mean itself, so a test can choose by
// the shift which of two sounds is nearer.
lib::FeatureVector featuresAt(double shift)
{
    lib::FeatureVector features{};
    for (std::size_t i = 0; i < features.size(); ++i)
        features[i] = lib::mapSpace.mean[i] + shift * lib::mapSpace.scale[i] * (i % 3 == 0 ? 1.0 : -0.5);
    return features;
}

// Fingerprint and features come from the name: its length and first letter make the one, its
// length the other. Names in one test need to differ in these where identity or distance matters.
// "Near" gets a shift of 0.4, "Far snare" one of 0.9.
IndexRecord record(std::string name, DrumType type, std::vector<std::string> articulations = {})
{
    IndexRecord made;
    // Built before the next line moves the name away; from there on made.name is the one to read.
    made.path = "/lib/" + name + ".qub";
    made.name = std::move(name);
    made.drumType = type;
    made.fileBytes = 2'000'000;
    made.fingerprint[0] = static_cast<std::uint8_t>(made.name.size());
    made.fingerprint[1] = static_cast<std::uint8_t>(made.name[0]);
    made.hasFeatures = true;
    made.features = featuresAt(0.1 * static_cast<double>(made.name.size()));
    std::uint64_t id = 1;
    for (auto& articulation : articulations) {
        lib::ArticulationMeasurement measured;
        // Ids count from 1, while the rankings and placements in these tests use 0 for a set
        // without articulations. The features follow the id just given: 0.3 for the first
        // articulation, 0.6 for the second.
        measured.id = id++;
        measured.name = std::move(articulation);
        measured.features = featuresAt(0.3 * static_cast<double>(measured.id));
        made.articulations.push_back(std::move(measured));
    }
    made.articulationCount = static_cast<std::uint16_t>(made.articulations.size());
    return made;
}

// Puts the records in path order whatever order a test lists them in, so reading records() by
// position has to reckon with that.
lib::IndexSnapshot snapshotOf(std::vector<IndexRecord> records, std::uint64_t generation = 1)
{
    std::ranges::sort(records, {}, &IndexRecord::path);
    return {std::make_shared<const std::vector<IndexRecord>>(std::move(records)), generation};
}

LibrarySessionFeed::Hooks hooksOver(const lib::IndexSnapshot& index)
{
    LibrarySessionFeed::Hooks hooks;
    hooks.snapshot = [index] { return index; };
    return hooks;
}

// Round robins and articulations are named from 2 upwards, dynamics from 1. Sizes go to the
// nearest megabyte, 1.5 MB to 2 and 12.4 MB to 12, but a file that is not empty shows at least 1
// MB, as the 400,000 bytes do.
TEST(LibrarySessionFeed, FactsLineNamesOnlyWhatSetsApart)
{
    const struct {
        std::uint16_t dynamics, roundRobins, articulations;
        lib::IndexKind kind;
        std::uint64_t bytes;
        const char* expected;
    } cases[]{
        {1, 1, 1, lib::IndexKind::Set, 0, "1 dynamics \xC2\xB7 Qub 6 \xC2\xB7 0 MB"},
        {0, 0, 0, lib::IndexKind::Audio, 400'000, "Audio \xC2\xB7 1 MB"},
        {3, 2, 4, lib::IndexKind::Legacy3, 1'500'000,
         "3 dynamics \xC2\xB7 2 RR \xC2\xB7 4 articulations \xC2\xB7 Legacy v3 \xC2\xB7 2 MB"},
        {0, 0, 0, lib::IndexKind::Legacy4, 12'400'000, "Legacy v4 \xC2\xB7 12 MB"},
    };
    for (const auto& c : cases) {
        IndexRecord facts;
        facts.dynamicsCount = c.dynamics;
        facts.roundRobinCount = c.roundRobins;
        facts.articulationCount = c.articulations;
        facts.kind = c.kind;
        facts.fileBytes = c.bytes;
        EXPECT_EQ(LibrarySessionFeed::feedFactsLine(facts), c.expected);
    }
}

// With no snapshot hook the model stays as it was and listsReceived stays false, which tells a
// library that is not there yet from an empty one.
TEST(LibrarySessionFeed, WithoutASnapshotHookNothingHappens)
{
    LibraryViewModel model;
    test::Notifications seen;
    seen.watch(model);
    LibrarySessionFeed feed({});
    feed.rebuild(model);
    EXPECT_EQ(seen.changed, 0);
    EXPECT_FALSE(model.feed.listsReceived);
}

// An empty index still counts as received. Without a recording each lane's point falls back to the
// middle of the map.
TEST(LibrarySessionFeed, AnEmptyIndexGivesEmptyListsAndNoCentres)
{
    LibraryViewModel model;
    test::Notifications seen;
    seen.watch(model);
    LibrarySessionFeed feed(hooksOver(snapshotOf({})));
    feed.rebuild(model);
    EXPECT_EQ(seen.changed, 1) << "one batch";
    for (int lane = 0; lane < core::laneCount; ++lane) {
        EXPECT_TRUE(model.laneList(lane).empty());
        EXPECT_FALSE(model.feed.mapAvailable[lane]);
        EXPECT_EQ(model.feed.recordedMapPoints[lane], (MapPoint{500.0, 260.0}));
    }
    EXPECT_TRUE(model.feed.listsReceived);
}

// A set gets a row per articulation from two upwards; with one or none it has a single row under
// its own name. Without a ranking the rows stand in name order and matchPercent is -1.
TEST(LibrarySessionFeed, ArticulationsBecomeRowsNamedAfterThem)
{
    LibraryViewModel model;
    LibrarySessionFeed feed(
        hooksOver(snapshotOf({record("Snare", DrumType::Snare, {"Center", "Rim"}),
                              record("One", DrumType::Snare, {"Only"}), record("Boom", DrumType::Kick)})));
    feed.rebuild(model);
    EXPECT_EQ(namesOf(model.laneList(core::Lane::Snare)),
              (std::vector<std::string>{"One", "Snare (Center)", "Snare (Rim)"}));
    const QubEntry& rim = model.laneList(core::Lane::Snare)[2];
    EXPECT_EQ(rim.articulation, 2);
    EXPECT_EQ(rim.setName, "Snare");
    EXPECT_EQ(rim.matchPercent, -1);
    EXPECT_TRUE(rim.hasMapPoint);
    EXPECT_EQ(rim.summary, "2 articulations \xC2\xB7 Qub 6 \xC2\xB7 2 MB");
    EXPECT_EQ(namesOf(model.laneList(core::Lane::Kick)), std::vector<std::string>{"Boom"});
}

// Both lanes list the cymbal class and then the unclassified sets, even where an unclassified name
// sorts first. The cymbal has its map point in the ride's list alone, while the unclassified set
// keeps its point in the crash's list too.
TEST(LibrarySessionFeed, RideAndCrashShareTheCymbalsButOnlyTheRideMapsThem)
{
    LibraryViewModel model;
    LibrarySessionFeed feed(
        hooksOver(snapshotOf({record("Zildjian", DrumType::Cymbal), record("Thing", DrumType::Unknown)})));
    feed.rebuild(model);
    for (int lane : {core::Lane::Ride, core::Lane::Crash})
        EXPECT_EQ(namesOf(model.laneList(lane)), (std::vector<std::string>{"Zildjian", "Thing (Unclassified)"}));
    EXPECT_TRUE(model.laneList(core::Lane::Ride)[0].hasMapPoint);
    EXPECT_FALSE(model.laneList(core::Lane::Crash)[0].hasMapPoint);
    const QubEntry& unclassified = model.laneList(core::Lane::Crash)[1];
    EXPECT_TRUE(unclassified.hasMapPoint);
    EXPECT_TRUE(unclassified.isArticulationRow);
    EXPECT_EQ(unclassified.summary,
              LibrarySessionFeed::feedFactsLine(record("Thing", DrumType::Unknown)) + " \xC2\xB7 Unclassified");
}

// The set that the lane holds is the reference: it is at distance 0 from itself and shows 100. The
// figures do not reorder the list, so "Far snare" stays ahead of "Near" by name.
TEST(LibrarySessionFeed, SimilarityIsToTheSetTheLaneHolds)
{
    const auto index = snapshotOf({record("Near", DrumType::Snare), record("Far snare", DrumType::Snare)});
    auto hooks = hooksOver(index);
    hooks.lanePath = [](int lane) { return lane == core::Lane::Snare ? std::string("/lib/Near.qub") : std::string(); };
    LibraryViewModel model;
    LibrarySessionFeed feed(hooks);
    feed.rebuild(model);
    const auto& rows = model.laneList(core::Lane::Snare);
    ASSERT_EQ(namesOf(rows), (std::vector<std::string>{"Far snare", "Near"}));
    EXPECT_EQ(rows[1].similarityPercent, 100);
    const auto& far = index.records()[0].name == "Far snare" ? index.records()[0] : index.records()[1];
    EXPECT_EQ(rows[0].similarityPercent,
              lib::similarityPercent(
                  lib::descriptorDistance(index.find("/lib/Near.qub")->features, far.features, DrumType::Snare),
                  DrumType::Snare));
}

// The lane's ranking orders the list, and the placements give match, closeness and map point.
// Ranked rows come first, then those of the class without an entry, then the unclassified ones: Dd
// matches at 70 percent, above Aa with 60, yet stays last.
TEST(LibrarySessionFeed, ABatchRankingOrdersPlacesAndMarksTheLanes)
{
    const auto index = snapshotOf({record("Aa", DrumType::Snare), record("Bbb", DrumType::Snare),
                                   record("Cccc", DrumType::Snare), record("Dd", DrumType::Unknown)});
    auto batch = std::make_shared<lib::Bpsr6>();
    batch->lane = core::Lane::Snare;
    batch->reference = featuresAt(0.0);
    batch->centre = lib::PlanePoint{1.0, -1.0};
    auto snareRanking = std::make_shared<lib::Psr6>();
    snareRanking->reference = batch->reference;
    snareRanking->entries = {{{"/lib/Bbb.qub", 0}, 0.5f, 80, 80}, {{"/lib/Aa.qub", 0}, 0.9f, 60, 60}};
    batch->lanes[core::Lane::Snare] = snareRanking;
    batch->placements[{"/lib/Aa.qub", 0}] = {{2.0, 3.0}, 0.6, 60};
    batch->placements[{"/lib/Bbb.qub", 0}] = {{2.0, 3.0}, 0.5, 80}; // closeness and percent disagree
    batch->placements[{"/lib/Dd.qub", 0}] = {{0.0, 0.0}, 0.7, 70};

    auto hooks = hooksOver(index);
    hooks.batchRanking = [batch] { return batch; };
    LibraryViewModel model;
    LibrarySessionFeed feed(hooks);
    feed.rebuild(model);

    const auto& rows = model.laneList(core::Lane::Snare);
    ASSERT_EQ(namesOf(rows), (std::vector<std::string>{"Bbb", "Aa", "Cccc", "Dd (Unclassified)"}));
    EXPECT_EQ(rows[0].matchPercent, 80);
    EXPECT_FALSE(rows[0].hasMapPoint) << "a placement that does not add up is no placement";
    EXPECT_EQ(rows[1].matchPercent, 60);
    EXPECT_DOUBLE_EQ(rows[1].closeness, 0.6);
    EXPECT_EQ((MapPoint{rows[1].mapX, rows[1].mapY}), mapPointFor(2.0, 3.0));
    EXPECT_EQ(rows[2].matchPercent, -1);
    EXPECT_EQ(rows[3].matchPercent, 70);

    EXPECT_EQ(model.feed.recordedLane, core::Lane::Snare);
    EXPECT_EQ(model.feed.rankLane, core::Lane::Snare);
    EXPECT_TRUE(model.feed.rankFlag);
    EXPECT_TRUE(model.feed.mapAvailable[core::Lane::Kick]);
    EXPECT_EQ(model.feed.recordedMapPoints[core::Lane::Kick], mapPointFor(1.0, -1.0));
}

/// A lane's class ranked against a recorded sound, as the ranking worker ranks it: nearest first.
std::shared_ptr<lib::Psr6> rankedAgainst(const lib::IndexSnapshot& index, DrumType type,
                                         const lib::FeatureVector& recorded)
{
    auto ranking = std::make_shared<lib::Psr6>();
    ranking->reference = recorded;
    for (const IndexRecord& each : index.records())
        if (each.drumType == type) {
            const double distance = lib::descriptorDistance(recorded, each.features, type);
            const int percent = lib::similarityPercent(distance, type);
            ranking->entries.push_back({{each.path, 0}, static_cast<float>(distance), percent, percent});
        }
    std::ranges::stable_sort(ranking->entries, {}, &lib::Psr6::Entry::distance);
    return ranking;
}

// In whole-kit input each lane has a recording of its own, and the lane's own ranking of a lane that has none is
// against the set it holds. The hi-hat's list also shows the ride's and the crash's sets: all of them are to stand
// in the order of the hi-hat's recording, with its figures.
TEST(LibrarySessionFeed, AListIsRankedByItsLanesRecordingAlsoInTheLanesItSharesWith)
{
    IndexRecord hat = record("Hat", DrumType::HiHat), ride = record("Ride", DrumType::Cymbal),
                crash = record("Crash", DrumType::Cymbal);
    // These replace the features that record derived from the name lengths. Measured from a
    // recording at 0.0, the crash at 0.01 is nearer than the ride at 0.04.
    hat.features = featuresAt(0.02);
    crash.features = featuresAt(0.01);
    ride.features = featuresAt(0.04);
    const auto index = snapshotOf({hat, ride, crash});
    const auto recordedHat = featuresAt(0.0);

    const auto batchFor = [&](int lane, std::optional<lib::FeatureVector> recorded) {
        auto batch = std::make_shared<lib::Bpsr6>();
        batch->lane = lane;
        batch->reference = recorded;
        for (int each = 0; each < core::laneCount; ++each)
            batch->lanes[each] = recorded ? rankedAgainst(index, lib::drumTypeOfLane(each), *recorded)
                                          : lib::rankClass(index, lib::drumTypeOfLane(each), nullptr, {});
        return batch;
    };
    // The hook below reads this variable by reference, so assigning another batch later changes
    // what the next rebuild sees.
    std::shared_ptr<const lib::Bpsr6> batch = batchFor(core::Lane::Hat, recordedHat);
    core::PerLane<std::shared_ptr<const lib::Psr6>> ownRankings{};
    ownRankings[core::Lane::Hat] = rankedAgainst(index, DrumType::HiHat, recordedHat);
    for (int lane : {core::Lane::Ride, core::Lane::Crash})
        ownRankings[lane] = lib::rankClass(index, DrumType::Cymbal, nullptr, {ride.path, 0});

    auto hooks = hooksOver(index);
    hooks.lanePath = [&](int lane) { return lane == core::Lane::Ride ? ride.path : std::string(); };
    hooks.batchRanking = [&batch] { return batch; };
    hooks.laneRanking = [&ownRankings](int lane) { return ownRankings[lane]; };
    LibraryViewModel model;
    LibrarySessionFeed feed(hooks);
    // Reads the rows as they are shown: visibleRows gives indexes into the entries of the current
    // lane, so setLane has to come first.
    const auto shown = [&model] {
        std::vector<std::pair<std::string, int>> rows;
        for (const int visible : model.visibleRows()) {
            const QubEntry& entry = model.current.entries[static_cast<std::size_t>(visible)];
            rows.emplace_back(entry.name, entry.similarityPercent);
        }
        return rows;
    };
    // Distance and percentage both use the sound's own class, so a cymbal in the hi-hat's list is
    // still measured as a cymbal.
    const auto percentOf = [&](const IndexRecord& sound, const lib::FeatureVector& reference) {
        return lib::similarityPercent(lib::descriptorDistance(reference, sound.features, sound.drumType),
                                      sound.drumType);
    };

    model.setLane(core::Lane::Hat, false);
    feed.rebuild(model);
    std::vector<std::pair<std::string, int>> byHat{{"Hat", percentOf(hat, recordedHat)},
                                                   {"Crash", percentOf(crash, recordedHat)},
                                                   {"Ride", percentOf(ride, recordedHat)}};
    // The expected order is worked out from the percentages, since the classes are measured
    // separately and the shifts alone do not settle it. Equal figures keep the order written
    // above.
    std::ranges::stable_sort(byHat, std::ranges::greater{}, &std::pair<std::string, int>::second);
    ASSERT_LT(byHat.back().second, byHat.front().second) << "the fixture tells the orders apart";
    EXPECT_EQ(shown(), byHat);
    EXPECT_EQ(model.rankPrompt(), "");

    // The ride has no recording: its list keeps the figures against the set it holds, and asks for the ride.
    batch = batchFor(core::Lane::Ride, std::nullopt);
    model.setLane(core::Lane::Ride, false);
    feed.rebuild(model);
    const auto againstRide = shown();
    ASSERT_EQ(againstRide.size(), 3u);
    EXPECT_TRUE(std::ranges::count(againstRide, std::pair<std::string, int>{"Ride", 100}) == 1);
    EXPECT_TRUE(
        std::ranges::count(againstRide, std::pair<std::string, int>{"Crash", percentOf(crash, ride.features)}) == 1);
    EXPECT_EQ(model.rankPrompt(), "Play the ride and stop to rank these.");
}

TEST(LibrarySessionFeed, FavouritesComeFromTheLookupOrTheSortedIds)
{
    const auto index = snapshotOf({record("Fave", DrumType::Kick), record("Plain", DrumType::Kick)});
    const SetIdentity faveId = index.find("/lib/Fave.qub")->fingerprint;
    auto hooks = hooksOver(index);
    hooks.favouriteLookup = [faveId](const SetIdentity& id) { return lib::FavEntry{.favorite = id == faveId}; };
    LibraryViewModel model;
    // A temporary feed will do: without a builder the rows are in the model before the statement
    // ends.
    LibrarySessionFeed(hooks).rebuild(model);
    EXPECT_TRUE(model.laneList(core::Lane::Kick)[0].favourite);
    EXPECT_FALSE(model.laneList(core::Lane::Kick)[1].favourite);

    FeedCapture capture;
    capture.index = index;
    capture.favourites = std::make_shared<const std::vector<SetIdentity>>(std::vector{faveId});
    const FeedResult result = LibrarySessionFeed::compute(capture, {});
    EXPECT_TRUE(result.rows[core::Lane::Kick][0].favourite);
    EXPECT_FALSE(result.rows[core::Lane::Kick][1].favourite);
}

TEST(LibrarySessionFeed, CommunityRowsAreMarkedAndEqualOnesDropped)
{
    auto hooks = hooksOver(snapshotOf({}));
    hooks.communityRows = [](int lane) {
        return lane == core::Lane::Kick ? std::vector{test::row("Shared kick")} : std::vector<QubEntry>{};
    };
    LibraryViewModel model;
    test::Notifications seen;
    LibrarySessionFeed feed(hooks);
    feed.rebuild(model);
    ASSERT_EQ(model.lanes.community[core::Lane::Kick].size(), 1u);
    EXPECT_TRUE(model.lanes.community[core::Lane::Kick][0].isCommunity);
    seen.watch(model);
    // The hook builds a new vector on each call, so the rows must be compared by content for this
    // to go unnoticed.
    feed.refreshCommunityRows(model);
    EXPECT_EQ(seen.changed, 0) << "nothing changed";
}

/// The builder's posts, run when the test says so, as the message thread would.
struct MessageQueue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::function<void()>> calls;
    // Counts the posts since the queue was made and is not lowered when calls are run, so
    // runWhenPosted(2) means the second post overall.
    int posted = 0;

    // The post function holds a plain pointer to this queue, so the queue has to outlive the
    // builder; the tests declare it first.
    std::shared_ptr<LibraryFeedBuilder> builder()
    {
        return std::make_shared<LibraryFeedBuilder>([this](std::function<void()> call) {
            const std::lock_guard lock(mutex);
            calls.push_back(std::move(call));
            ++posted;
            arrived.notify_all();
        });
    }

    // Waits until count posts have arrived in all, then runs whatever is queued on the calling
    // thread. There is no time limit, so count must be a number that is sure to be reached.
    void runWhenPosted(int count)
    {
        std::vector<std::function<void()>> taken;
        {
            std::unique_lock lock(mutex);
            arrived.wait(lock, [&] { return posted >= count; });
            // Taken out under the lock and run after its release, so that a call may lead to
            // another post without a deadlock.
            taken.swap(calls);
        }
        for (auto& call : taken)
            call();
    }
};

/// Keeps the builder's thread busy on a key below every model's, so that rebuilds wait in its queue.
struct BusyBuilder {
    std::promise<void> entered, opened;

    // Returns once the blocking job has started, so that rebuilds submitted afterwards have to
    // queue. Without the wait one might be handled before the thread is held.
    explicit BusyBuilder(LibraryFeedBuilder& builder)
    {
        builder.submit(0, [this, open = opened.get_future().share()] {
            entered.set_value();
            open.wait();
            return LibraryFeedBuilder::Installer{};
        });
        entered.get_future().wait();
    }
    // Call it once, as a promise refuses a second value with an exception, and before the builder
    // goes, which joins the thread that waits here.
    void release() { opened.set_value(); }
};

// Both rebuilds are for one model, so the later one replaces the first while they wait, and a
// single result is installed.
TEST(LibrarySessionFeed, OnTheBuilderOnlyTheNewestRebuildInstalls)
{
    MessageQueue messages;
    auto builder = messages.builder();
    std::uint64_t generation = 0;
    auto hooks = hooksOver({});
    hooks.snapshot = [&] {
        ++generation;
        return snapshotOf({record(generation == 1 ? "First" : "Second", DrumType::Snare)}, generation);
    };
    LibrarySessionFeed feed(hooks);
    feed.setBuilder(builder);
    int installs = 0;
    feed.onInstalled = [&](LibraryViewModel&) { ++installs; };

    LibraryViewModel model;
    // Held before the first rebuild; on a free thread that one could finish and be posted before
    // the second is submitted.
    BusyBuilder busy(*builder);
    feed.rebuild(model);
    feed.rebuild(model);
    EXPECT_EQ(builder.use_count(), 2) << "waiting jobs do not hold the builder";
    busy.release();
    messages.runWhenPosted(1);
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(namesOf(model.laneList(core::Lane::Snare)), std::vector<std::string>{"Second"});
}

// Destroys the feed with one result posted but not run and one job still queued, and neither may
// reach its model. The first rebuild runs through to show that the setup does install.
TEST(LibrarySessionFeed, AFeedThatGoesInstallsNothing)
{
    MessageQueue messages;
    auto builder = messages.builder();
    LibraryViewModel waiting, posted;
    std::optional<LibrarySessionFeed> feed(std::in_place, hooksOver(snapshotOf({record("Kick", DrumType::Kick)})));
    feed->setBuilder(builder);
    feed->rebuild(posted);
    messages.runWhenPosted(1);
    ASSERT_EQ(posted.laneList(core::Lane::Kick).size(), 1u);
    // Emptied so that a later install of the posted result would be seen.
    posted.setLaneList(core::Lane::Kick, {});

    feed->rebuild(posted);
    {
        std::unique_lock lock(messages.mutex);
        messages.arrived.wait(lock, [&] { return messages.posted >= 2; });
    }
    BusyBuilder busy(*builder);
    feed->rebuild(waiting);
    feed.reset();
    // Released before the builder goes, since joining a thread that still waits would hang.
    busy.release();
    builder.reset(); // joins, after the dropped job would have run
    messages.runWhenPosted(2);
    EXPECT_TRUE(posted.laneList(core::Lane::Kick).empty()) << "a result posted before the feed went";
    EXPECT_FALSE(waiting.feed.listsReceived) << "a job still waiting when the feed went";
}

// A plane unit is about 30.02 map units, counted from 500, 260. A NaN or a far too large number in
// one coordinate gives the middle for both.
TEST(MapPointRule, ScalesAroundTheMiddleAndRefusesGarbage)
{
    EXPECT_EQ(mapPointFor(0.0, 0.0), (MapPoint{500.0, 260.0}));
    EXPECT_EQ(mapPointFor(1.0, -1.0), (MapPoint{500.0 + 30.01961508830487, 260.0 - 30.01961508830487}));
    EXPECT_EQ(mapPointFor(std::nan(""), 1.0), (MapPoint{500.0, 260.0}));
    EXPECT_EQ(mapPointFor(1e35, 1.0), (MapPoint{500.0, 260.0}));
}

} // namespace
} // namespace bt6::ui::library
