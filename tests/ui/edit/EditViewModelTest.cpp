/*
 * Drives EditViewModel against small fake backends and checks the hit lists, selection, menus and
 * change notices it derives from them. MapBackend lends the model a hit map that the tests write
 * to directly, and several fakes also record the calls the model sends back. An appended edit
 * changes mapGeneration, so the model can notice it at its next query. Notices reach viewListener,
 * held back until the outermost batch ends.
 */
#include "ui/edit/EditViewModel.h"

#include "map/hits/Timeline.h"
#include "map/pass/Duplicates.h"
#include "map/pass/EditedLane.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace bt6::ui::edit {
namespace {

using Kind = decltype(map::HitEdit::kind);

struct MapBackend : EmptyBackend {
    const map::HitMap& hitMap() const override { return shown; }
    // Counts the edits, so an appended edit gives a new generation. Clearing the edits and
    // appending as many again gives the old number back, and changes to the hits themselves leave
    // it as it is.
    std::uint64_t mapGeneration() const override { return shown.edits.size(); }
    FrameSpan trackPeaks(int) const override { return columns; }
    std::vector<SuppressedHit> unmatchedInputHits(int) const override { return unmatched; }

    map::HitMap shown;
    std::vector<SuppressedHit> unmatched;
    std::vector<map::FeatureColumn> columns;
};

/// Snare hits at 44100 Hz, of which the second and third lie 20 ms apart.
struct EditViewModelTest : testing::Test {
    EditViewModelTest()
    {
        for (const std::int64_t position : {10000, 20000, 20882, 30000})
            backend.shown.lanes[core::Lane::Snare].hits.push_back(
                {.position = position, .velocity = 0.5f, .lane = core::Lane::Snare});
        model.attachBackend(&backend);
    }

    void edit(Kind kind, std::int64_t position, std::int64_t value = 0)
    {
        backend.shown.appendEdit(
            {.kind = kind, .lane = core::Lane::Snare, .position = position, .value = value, .amount = 0.9f});
    }

    std::vector<std::int64_t> selected() const
    {
        std::vector<std::int64_t> positions;
        for (const auto key : model.selectedKeys())
            positions.push_back(key.position);
        return positions;
    }

    // A key holds the position at which the hit was detected or added, so a moved hit is still
    // found under its old one.
    static HitKey snare(std::int64_t position) { return {core::Lane::Snare, position}; }

    MapBackend backend;
    EditViewModel model;
};

TEST_F(EditViewModelTest, ListsHitsAsTheyPlayAfterTheEdits)
{
    using Positions = std::vector<std::int64_t>;
    EXPECT_EQ(model.playingPositions(), (Positions{10000, 20000, 20882, 30000}));

    edit(Kind::Remove, 20000);
    edit(Kind::Move, 10000, 25000);
    edit(Kind::Add, 500);
    edit(Kind::Velocity, 30000);
    // Hit 10000 moves by 25000 to 35000, since a Move's value is a distance, not a target. The
    // removal takes 20000 and 20882, the added hit plays at 500, and 30000 keeps its place with a
    // new velocity.
    EXPECT_EQ(model.playingPositions(), (Positions{500, 30000, 35000}));
    EXPECT_TRUE(model.hitAt(snare(20882))->removed) << "the removal silences its neighbour too";
    EXPECT_EQ(model.hitAt(snare(30000))->velocity, 0.9f);
    EXPECT_EQ(model.laneHits(core::Lane::Snare).back().key, snare(10000));

    model.setMode(ViewMode::Live);
    EXPECT_TRUE(model.laneHits(core::Lane::Snare).empty());
}

// The lane plays a hit dragged onto another, or within the retrigger time (42 ms) of it, in the other's place, so the
// other shows as removed; a hit that the user edited keeps playing beside it.
TEST_F(EditViewModelTest, AHitMovedNearAnotherShowsThatItTakesItsPlace)
{
    using Positions = std::vector<std::int64_t>;
    auto& hits = backend.shown.lanes[core::Lane::Snare].hits;
    std::erase_if(hits, [](const map::Hit& hit) { return hit.position == 20882; }); // a flam, which the lane sets aside
    for (auto& hit : hits)
        hit.strength = 1.0f;

    // At 44100 Hz the boundary falls between 1851 and 1852 samples: at 28149 the moved hit still
    // takes the place of 30000, at 28148 both play. It works in both directions, so 31851
    // displaces the earlier hit too. With a Velocity edit on 30000, the two play at the same
    // position.
    const struct {
        const char* name;
        std::int64_t landsAt;
        bool otherEdited;
        Positions playing, shownRemoved;
    } cases[] = {
        {"onto it", 30000, false, {20000, 30000}, {30000}},
        {"just inside the retrigger time", 30000 - 1851, false, {20000, 28149}, {30000}},
        {"just outside it", 30000 - 1852, false, {20000, 28148, 30000}, {}},
        {"just after it", 30000 + 1851, false, {20000, 31851}, {30000}},
        {"onto an edited hit", 30000, true, {20000, 30000, 30000}, {}},
    };
    for (const auto& [name, landsAt, otherEdited, playing, shownRemoved] : cases) {
        backend.shown.edits.clear();
        if (otherEdited)
            edit(Kind::Velocity, 30000);
        edit(Kind::Move, 10000, landsAt - 10000);
        // In the first four cases the map holds exactly one edit, so mapGeneration is 1 in each
        // and cannot tell them apart; flushChanges marks the change explicitly.
        model.flushChanges();
        Positions shown, removed;
        for (const auto& hit : model.laneHits(core::Lane::Snare))
            (hit.removed ? removed : shown).push_back(hit.position);
        EXPECT_EQ(shown, playing) << name;
        EXPECT_EQ(removed, shownRemoved) << name;

        map::PassStats stats;
        // The same edits go through the map's own editLane pass, and its hits must match the
        // model's list. It works on a copy, which keeps backend.shown as it is for the next case.
        auto played = backend.shown;
        Positions heard;
        const auto window = map::playedDedupWindow(played, map::MapKind::Track);
        for (const auto& hit : map::editLane(played, core::Lane::Snare, window, stats).hits)
            heard.push_back(hit.position);
        EXPECT_EQ(heard, playing) << name << ", as the lane plays it";
    }
}

TEST_F(EditViewModelTest, TheNewestToggledHitIsPrimaryAndTheOneBeforeTakesOver)
{
    for (const std::int64_t position : {10000, 20000, 77, 30000})
        model.toggleSelection(snare(position));
    // No hit lies at 77, so that toggle leaves no key. The newest toggle, 30000, leads; once it is
    // toggled off, 20000, the newest before it, leads instead.
    EXPECT_EQ(selected(), (std::vector<std::int64_t>{30000, 10000, 20000}));
    model.toggleSelection(snare(30000));
    EXPECT_EQ(selected(), (std::vector<std::int64_t>{20000, 10000}));
    model.selectLane(core::Lane::Kick);
    EXPECT_FALSE(model.selection());
}

TEST_F(EditViewModelTest, ABatchSendsOneNoticeAndSelectsAmongTheFinalHits)
{
    int notices = 0;
    model.viewListener = [&] { ++notices; };
    model.beginBatch();
    // At this moment 10000 is nearest to 14000, 4000 away; the hit added later at 13000 is 1000
    // away and must win. The request therefore has to hold against the hits as they stand when the
    // batch ends.
    model.selectNearestHit(snare(14000));
    model.beginBatch();
    edit(Kind::Add, 13000);
    model.flushChanges();
    model.endBatch();
    EXPECT_EQ(notices, 0);
    model.endBatch();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(model.selection(), snare(13000));
}

TEST_F(EditViewModelTest, ABatchCountsOneChangeHoweverOftenItIsMarked)
{
    int notices = 0;
    model.viewListener = [&] { ++notices; };
    const auto before = model.changeGeneration();
    model.beginBatch();
    model.flushChanges();
    model.flushChanges();
    edit(Kind::Add, 13000);
    EXPECT_NE(model.hitAt(snare(13000)), nullptr) << "the lists follow the map inside the batch";
    model.flushChanges();
    model.endBatch();
    EXPECT_EQ(model.changeGeneration(), before + 1);
    EXPECT_EQ(notices, 1);

    // Outside a batch the flushes are not merged: two more calls add two to the generation, before
    // + 3 in all, and send two more notices.
    model.flushChanges();
    model.flushChanges();
    EXPECT_EQ(model.changeGeneration(), before + 3);
    EXPECT_EQ(notices, 3);
}

TEST_F(EditViewModelTest, AMapChangedInsideABatchCountsOnceAndIsHeardAtItsEnd)
{
    int notices = 0;
    model.viewListener = [&] { ++notices; };
    const auto before = model.changeGeneration();
    model.beginBatch();
    edit(Kind::Remove, 30000);
    // Nothing has called flushChanges: the query itself finds the changed map and shows the
    // removal, while the notice waits for the end of the batch.
    EXPECT_TRUE(model.hitAt(snare(30000))->removed);
    edit(Kind::Velocity, 30000);
    model.endBatch();
    EXPECT_EQ(model.hitAt(snare(30000))->velocity, 0.9f);
    EXPECT_EQ(model.changeGeneration(), before + 1);
    EXPECT_EQ(notices, 1);
}

TEST(EmptyBackendTest, ABackendThatOnlyReadsTheTrackLendsItInMonoForListening)
{
    struct TrackOnly : EmptyBackend {
        std::vector<float> trackAudio(int, std::int64_t start, std::int64_t count) const override
        {
            // Fills the block with its start position, so the 7s and their number show that both
            // the start and the count reached trackAudio.
            return std::vector<float>(static_cast<std::size_t>(count), static_cast<float>(start));
        }
    } backend;
    const auto heard = static_cast<const EditBackend&>(backend).originalAudio(core::Lane::Snare, 7, 3);
    EXPECT_EQ(heard.channels, 1);
    EXPECT_EQ(heard.samples, (std::vector<float>{7.0f, 7.0f, 7.0f}));
    EXPECT_TRUE(EmptyBackend().originalAudio(core::Lane::Snare, 0, 3).samples.empty());
}

/// A hi-hat hit, measured closed, that the engine last played with its open articulation.
struct PlayedHatBackend : MapBackend {
    PlayedHatBackend()
    {
        shown.lanes[core::Lane::Hat].hits.push_back(
            {.position = 5000, .velocity = 0.5f, .lane = core::Lane::Hat, .openness = 0.1f});
    }
    std::vector<std::string> laneArticulations(int lane) const override
    {
        return lane == core::Lane::Hat ? std::vector<std::string>{"Tight", "Loose", "Wide"}
                                       : std::vector<std::string>{};
    }
    engine::StackRouting laneDetectSettings(int lane) const override
    {
        if (lane != core::Lane::Hat)
            return {};
        return {.mode = engine::StackRouting::Mode::HiHat, .enabled = true, .splits = {0.3f, 0.7f}};
    }
    std::vector<PlayedHit> playedHits(int lane) const override
    {
        return lane == core::Lane::Hat ? played : std::vector<PlayedHit>{};
    }

    // The record names Wide, while the hit's openness of 0.1 lies below the first split of 0.3 and
    // measures as closed, so the menu text shows which of the two it took. Its playPosition equals
    // the hit's position, the condition for the record to count.
    std::vector<PlayedHit> played{{.key = {core::Lane::Hat, 5000}, .playPosition = 5000, .chosenClass = 3, .zone = 2}};
};

TEST(ArticulationMenu, NamesWhatTheEngineLastPlayedUntilTheHitAsksForAClass)
{
    PlayedHatBackend backend;
    EditViewModel model;
    model.attachBackend(&backend);
    model.selectLane(core::Lane::Hat);
    model.setSelection(HitKey{core::Lane::Hat, 5000});
    ASSERT_EQ(model.selectedHit()->windowShift, 0);

    auto menu = model.articulationMenu();
    ASSERT_TRUE(menu.shown);
    EXPECT_EQ(menu.header, "HAT · Wide ▾");
    EXPECT_EQ(menu.items.front().label, "AUTO · measured CLOSED → Wide");

    // Heard elsewhere than where the hit now lies: the record no longer speaks for it.
    backend.played.front().playPosition = 4000;
    menu = model.articulationMenu();
    EXPECT_EQ(menu.header, "HAT ▾");
    EXPECT_NE(menu.items.front().label, "AUTO · measured CLOSED → Wide");
}

/// A plug-in that a host's document hands the track to.
struct HostTrackBackend : EmptyBackend {
    bool isHostTrackMode() const override { return true; }
    bool redetectHostTrack() override { return ++hostRedetections, true; }
    bool requestAnalysis() override { return analysesHost; }
    void redetectLane(int lane, map::Range, const map::DetectionRunSettings&) override { redetectedLanes.push_back(lane); }

    int hostRedetections = 0;
    // The answer of requestAnalysis; when it is true, the model leaves the lane to that analysis
    // and does not call redetectLane.
    bool analysesHost = false;
    std::vector<int> redetectedLanes;
};

TEST(EditViewModelRedetect, TheKitIsAnalysedAfreshFromTheHostsTrack)
{
    HostTrackBackend backend;
    EditViewModel model;
    model.attachBackend(&backend);
    const auto epoch = model.modeEpoch();
    // In the model's starting mode the request goes to the host's track: no lane is detected by
    // itself, and modeEpoch rises by one.
    EXPECT_TRUE(model.redetect());
    EXPECT_EQ(backend.hostRedetections, 1);
    EXPECT_EQ(model.modeEpoch(), epoch + 1);
    EXPECT_TRUE(backend.redetectedLanes.empty());

    model.setMode(ViewMode::Drum);
    // False does not mean that nothing happened: the call returns it both when the lane is
    // detected again and when an analysis takes over. redetectHandedToAnalysis tells the two
    // apart.
    EXPECT_FALSE(model.redetect());
    EXPECT_EQ(backend.redetectedLanes, std::vector<int>{core::Lane::Snare})
        << "outside the kit the lane is detected again";
    EXPECT_FALSE(model.redetectHandedToAnalysis());

    backend.analysesHost = true;
    EXPECT_FALSE(model.redetect());
    EXPECT_EQ(backend.redetectedLanes.size(), 1u) << "the host's new analysis stands in for it";
    EXPECT_TRUE(model.redetectHandedToAnalysis());
}

/// A hi-hat whose hits are played by their openness, and that takes a chosen class.
struct HatBackend : MapBackend {
    std::vector<std::string> laneArticulations(int) const override { return {"Closed", "Half", "Open"}; }
    engine::StackRouting laneDetectSettings(int) const override { return {.mode = engine::StackRouting::Mode::HiHat, .enabled = true}; }
    EditId setHitDrum(int, std::int64_t position, int, int choice) override
    {
        chosen.emplace_back(position, choice);
        return static_cast<EditId>(chosen.size());
    }

    std::vector<std::pair<std::int64_t, int>> chosen;
};

TEST(EditViewModelChooser, TheChoiceFollowsThePrimaryHitOnly)
{
    HatBackend backend;
    for (const std::int64_t position : {1000, 2000})
        backend.shown.lanes[core::Lane::Hat].hits.push_back(
            {.position = position, .velocity = 0.5f, .lane = core::Lane::Hat});
    EditViewModel model;
    model.attachBackend(&backend);
    const auto hat = [](std::int64_t position) { return HitKey{core::Lane::Hat, position}; };

    // The first key is the primary one, and no hit lies at 1500. The call then does nothing, not
    // even for the real hit at 2000.
    model.setSelectionKeys({hat(1500), hat(2000)});
    model.chooseArticulation(1);
    EXPECT_TRUE(backend.chosen.empty()) << "without the primary hit there is no chooser";

    model.setSelectionKeys({hat(1000), hat(2000)});
    model.chooseArticulation(1);
    EXPECT_EQ(backend.chosen, (std::vector<std::pair<std::int64_t, int>>{{1000, 1}, {2000, 1}}));
}

/// Keeps every pin it is asked for as an edit of its map.
struct PinBackend : MapBackend {
    EditId setHitDrum(int lane, std::int64_t position, int sample, int choice) override
    {
        pins.emplace_back(position, sample);
        // The pin must land in the map, as the model learns from it what the hit already has; a
        // fake that merely recorded the call could not show the repeated pin being dropped.
        return shown.appendEdit({.kind = Kind::Choice,
                                 .lane = static_cast<std::uint8_t>(lane),
                                 .position = position,
                                 .value = sample,
                                 .articulation = static_cast<std::uint8_t>(choice)});
    }

    std::vector<std::pair<std::int64_t, int>> pins;
};

TEST(EditViewModelPins, AHitIsPinnedToASampleOnlyWhenThatChangesIt)
{
    PinBackend backend;
    for (const std::int64_t position : {1000, 2000})
        backend.shown.lanes[core::Lane::Snare].hits.push_back(
            {.position = position, .velocity = 0.5f, .lane = core::Lane::Snare});
    EditViewModel model;
    model.attachBackend(&backend);
    model.pinSampleOfSelectedHit(3);
    EXPECT_TRUE(backend.pins.empty()) << "no hit is selected";

    model.setSelectionKeys({{core::Lane::Snare, 1000}});
    model.pinSampleOfSelectedHit(0);
    EXPECT_TRUE(backend.pins.empty()) << "already automatic";
    model.pinSampleOfSelectedHit(3);
    model.pinSampleOfSelectedHit(3);
    model.pinSampleOfSelectedHit(0);
    // Five calls leave two records: the first had no hit, 0 means automatic, which the hit already
    // was, and the second 3 changed nothing. The last 0 takes the pin back and so counts as a
    // change.
    EXPECT_EQ(backend.pins, (std::vector<std::pair<std::int64_t, int>>{{1000, 3}, {1000, 0}}));
}

TEST_F(EditViewModelTest, OnlyRemovalsOnTheTrackSilenceAPeakTheWindowSwallowed)
{
    backend.shown.timelineLength = 40000;
    backend.unmatched = {{.position = 39500, .level = 0.5f}};
    model.setMode(ViewMode::Drum);
    ASSERT_EQ(model.playingPositions().back(), 39500);

    // A detected hit lies where its window ends, so a removal counts as beyond the end once its window begins there.
    edit(Kind::Remove, 40500 + std::max<std::int64_t>(backend.shown.factor, 1) * map::lastOnsetIndex);
    // This removal's window begins at 40500, past the timelineLength of 40000, so it does not
    // silence the peak at 39500. The one at 39000 lies on the track, 500 samples before the peak,
    // and does.
    EXPECT_EQ(model.playingPositions().back(), 39500) << "a removal beyond the track's end";
    edit(Kind::Remove, 39000);
    EXPECT_EQ(model.playingPositions().back(), 30000);
}

// A hit added by hand plays at the loudest level of the 2304 samples that start 10 ms before it, kept to 0.06..1;
// 0.55 where nothing above -90 dB is there. Added in a drum's fading tail, it plays softly.
TEST_F(EditViewModelTest, AnAddedHitTakesItsVelocityFromThePeakJustAroundIt)
{
    model.setMode(ViewMode::Kit);
    const std::int64_t position = 441 + 256 * 10; // its window covers the blocks 10 to 18
    // Blocks 10 and 18 are the first and last inside the window; 9 and 19 lie just outside and
    // give the fallback. 1.4 and 0.01 are held to the limits, and 2.0e-5 is about -94 dB, too
    // faint to count.
    const struct {
        int block;
        float level, velocity;
    } cases[] = {{10, 0.5f, 0.5f}, {18, 0.07f, 0.07f}, {9, 0.5f, 0.55f}, {19, 0.5f, 0.55f},
                 {12, 1.4f, 1.0f}, {12, 0.01f, 0.06f}, {12, 2.0e-5f, 0.55f}};
    for (const auto& [block, level, velocity] : cases) {
        backend.columns.assign(24, {});
        backend.columns[static_cast<std::size_t>(block)].level = level;
        EXPECT_FLOAT_EQ(model.estimateHitVelocity(position), velocity) << block << " " << level;
    }
}

TEST_F(EditViewModelTest, KnowsWhereTheLaneHasAudio)
{
    for (const float level : {0.0f, 0.2f, 0.1f, 0.0f, 0.5f})
        backend.columns.push_back({.level = level});
    // A column stands for 256 samples: columns 1 and 2 merge into 256 to 768, and column 4 gives
    // 1024 to 1280. Ends are exclusive, so asking up to 1024 misses the last range and asking up
    // to 1025 touches its first sample.
    EXPECT_EQ(model.laneAudioRanges(core::Lane::Snare), (std::vector<map::Range>{{256, 768}, {1024, 1280}}));
    EXPECT_FALSE(model.hasAudioIn(core::Lane::Snare, 768, 1024));
    EXPECT_TRUE(model.hasAudioIn(core::Lane::Snare, 768, 1025));
    // The test sets no timelineLength, so the length comes from the five columns: 5 × 256.
    EXPECT_EQ(model.timelineSamples(), 1280);
}

} // namespace
} // namespace bt6::ui::edit
