/*
 * Drives the edit model directly, without a file on disk: most tests build a small set in memory,
 * load it, change it through the model's own calls and compare the result with values worked out
 * by hand. In sets from the fixture the uids start at 10 and alternate between the bands, so with
 * two bands the even uids lie in band 0. Bands, cells, order keys and the uid index describe the
 * same samples from different sides, and the tests check that they still agree after edits. The
 * random test compares them with a plain scan of all samples.
 */
#include "ui/qubedit/logic/QubCommands.h"
#include "ui/qubedit/logic/SetFixtures.h"

#include <gmock/gmock.h>

#include <random>

using namespace bt6;
using namespace bt6::ui::qubedit::logic;
using testing::ElementsAre;

// Three boundaries separate the four bands, and the levels are fractions of 127, so band 0 sits at
// 16 / 127, about 0.126. Equal edit counters mean that a new set has nothing to save.
TEST(QubEditModel, ANewSetHasFourBandsAndIsSaved)
{
    QubEditModel model;
    model.resetToNew();
    EXPECT_EQ(model.name, "Untitled");
    ASSERT_EQ(model.bands.size(), 4u);
    EXPECT_EQ(model.bands[0].name, "Ghost");
    EXPECT_EQ(model.bands[3].name, "Hard");
    EXPECT_THAT(model.boundaries, ElementsAre(34, 68, 100));
    EXPECT_NEAR(model.bandLevels[0] * 127, 16, 1e-9);
    EXPECT_NEAR(model.bandLevels[3] * 127, 116, 1e-9);
    EXPECT_EQ(model.layers.at(0).name, "Direct");
    EXPECT_EQ(model.articulations.at(0).name, "CENTER");
    EXPECT_EQ(model.editCounter, model.savedEditCounter);
    EXPECT_TRUE(model.loaded);
}

// With nothing to read, the loader still has to supply one layer, one articulation and one band,
// since samples refer to all three. A single band has no neighbour, hence no boundary, and its
// level is the middle, 0.5.
TEST(QubEditModel, LoadsDefaultsForAnEmptySet)
{
    QubEditModel model;
    test::loadInto(model, std::make_shared<fmt::Qub6Model>());
    ASSERT_EQ(model.layers.size(), 1u);
    EXPECT_EQ(model.layers[0].name, "Direct");
    EXPECT_EQ(model.articulations.at(0).name, "CENTER");
    ASSERT_EQ(model.bands.size(), 1u);
    EXPECT_EQ(model.bands[0].name, "Full");
    EXPECT_EQ(model.bandLevels, std::vector<double>{0.5});
    EXPECT_TRUE(model.boundaries.empty());
}

TEST(QubEditModel, LoadsGroupsByTheirIndex)
{
    auto set = test::setModel(3, 0);
    // Two definitions now claim index 2 and none claims index 1.
    set->mtad.dynamics[0].band = 2; // the later definition with index 2 wins; place 1 stays empty
    set->mtad.dynamics[1].label = "Loud";
    // Deliberately lower than the uid of the sample added next, so that taking the stored value
    // over unchanged would hand out uids that can collide with it.
    set->mtad.next_uid = 1;
    set->samples.push_back({.uid = 40, .dynamics_band = 9, .audi_uid = 40});
    QubEditModel model;
    test::loadInto(model, set);
    ASSERT_EQ(model.bands.size(), 3u);
    EXPECT_EQ(model.bands[0].name, "Band 1");
    // A place without a definition gets a numbered name and the middle of its equal share: (0 +
    // 0.5) / 3, about 0.167. Its origin stays empty because no stored definition stands behind it.
    EXPECT_NEAR(model.bands[0].level, 0.5 / 3, 1e-12);
    EXPECT_FALSE(model.bands[0].origin);
    EXPECT_EQ(model.bands[1].name, "Loud");
    // A group index beyond the bands is clamped, and the next uid rises above the largest one.
    EXPECT_EQ(model.findSample(40)->bandId, model.bandIds[2]);
    EXPECT_EQ(model.nextUid, 41u);
}

// The lock needs a value of exactly one byte, F5. Another byte, or the same byte twice, reads as
// unlocked.
TEST(QubEditModel, ReadsTheSortLockOnlyFromASingleTrue)
{
    auto set = test::setModel(1, 3);
    fmt::setExtra(set->samples[0].extras, 1003, {0xF5});
    fmt::setExtra(set->samples[1].extras, 1003, {0xF4});
    fmt::setExtra(set->samples[2].extras, 1003, {0xF5, 0xF5});
    QubEditModel model;
    test::loadInto(model, set);
    EXPECT_TRUE(model.findSample(10)->sortLock);
    EXPECT_FALSE(model.findSample(11)->sortLock);
    EXPECT_FALSE(model.findSample(12)->sortLock);
}

TEST(QubEditModel, BandIndexAgreesWithASortedScanUnderEveryFilter)
{
    // The fixed seed repeats the same sequence of edits on each run, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    QubEditModel model;
    test::loadInto(model, test::setModel(2, 0));
    model.addLayer("");
    model.addArticulation("");
    std::vector<std::uint64_t> live;
    std::uint64_t smallerKey = 1'000'000;
    for (int i = 0; i < 300; ++i) {
        // About two steps in three add a sample. Uids are not dropped from the live list when a
        // sample is taken out, so later steps also call removeFromBand on samples that are already
        // out.
        if (live.empty() || random() % 3 != 0) {
            Sample record{.uid = model.nextUid++,
                          .layer = static_cast<std::int32_t>(random() % 2),
                          .articulation = static_cast<std::int32_t>(random() % 3),
                          .bandId = model.bandIds[random() % 2]};
            model.addSample(record);
            live.push_back(record.uid);
        } else {
            // Out and back in under a smaller key, which inserts at the front of its cell.
            Sample& sample = *model.findSample(live[random() % live.size()]);
            model.removeFromBand(sample);
            // Half of the removed samples stay out. They keep their band id and order key, which
            // is what the scan below has to tell apart from being present.
            if (random() % 2)
                model.placeInBand(sample, sample.bandId, --smallerKey);
        }
    }
    for (const ViewFilter filter : {ViewFilter{}, ViewFilter{0, -1}, ViewFilter{1, 2}, ViewFilter{-1, 0}}) {
        model.setViewFilter(filter);
        for (std::size_t band = 0; band < model.bands.size(); ++band) {
            std::vector<std::pair<std::uint64_t, std::uint64_t>> expected;
            // The expected column comes from a scan over all samples, independent of the order
            // that the band index maintains.
            for (const auto& [uid, slot] : model.uidIndex) {
                const Sample& s = model.samples[static_cast<std::size_t>(slot)];
                const Band& b = model.bands[band];
                const auto cell = b.cells.find(cellKey(s.layer, s.articulation));
                // Matching the band id is not enough, because a removed sample still carries it.
                // The cell must also hold the sample's key as present.
                if (s.bandId == b.id && cell != b.cells.end() && cell->second.findPresent(s.orderKey) >= 0 &&
                    filterMatches(filter, cellKey(s.layer, s.articulation)))
                    expected.emplace_back(s.orderKey, uid);
            }
            // Pairs sort by order key first, which is the order of the column across cells; the
            // uid would decide between equal keys.
            std::sort(expected.begin(), expected.end());
            std::vector<std::uint64_t> uids;
            for (const auto& [key, uid] : expected)
                uids.push_back(uid);
            EXPECT_EQ(test::columnOf(model, band, filter), uids);
            // This count takes no filter argument and follows the one set on the model, so
            // setViewFilter has to come first.
            EXPECT_EQ(model.visibleCountInBand(band), uids.size());
            // Positions 0, 7, 14 and so on are enough to catch a wrong offset. A page holds slots
            // into the sample list, not uids, and its first entry must be the sample at the
            // requested position.
            for (std::size_t p = 0; p < uids.size(); p += 7) {
                EXPECT_EQ(model.orderIndexOf(*model.findSample(uids[p])), p);
                const auto page = model.bandSamplesFrom(band, filter, p, 3);
                ASSERT_FALSE(page.empty());
                EXPECT_EQ(model.samples[static_cast<std::size_t>(page[0])].uid, uids[p]);
            }
        }
    }
}

// Putting a sample back under its old key has to reuse that key's place in the cell. A second
// entry would make the key list grow and upset the positions after it.
TEST(QubEditModel, RemovingAndPuttingBackKeepsTheCellsKeys)
{
    QubEditModel model;
    test::loadInto(model, test::setModel(1, 4));
    Sample& sample = *model.findSample(11);
    // This reference is read again after the sample went out and back in, so the cell has to stay
    // in the band's map throughout.
    const BandCell& cell = model.bands[0].cells.at(cellKey(0, 0));
    const std::size_t keys = cell.orderKeys.size();
    const std::uint64_t key = sample.orderKey;
    model.removeFromBand(sample);
    EXPECT_EQ(model.visibleCountInBand(0), 3u);
    model.placeInBand(sample, sample.bandId, key);
    EXPECT_EQ(cell.orderKeys.size(), keys);
    EXPECT_THAT(test::columnOf(model, 0), ElementsAre(10, 11, 12, 13));
}

TEST(QubEditModel, ShiftClickSelectsARangeOnlyInsideTheAnchorsBand)
{
    QubEditModel model;
    test::loadInto(model, test::setModel(2, 8)); // band 0 holds 10, 12, 14, 16
    model.select(10, false, false);
    // The second argument extends from the anchor in column order: 10 to 14 takes in 12 but not 11
    // or 13, which lie in the other band. The anchor stays at 10, so a further extension would
    // start there again.
    model.select(14, true, false);
    EXPECT_EQ(model.selection, (std::unordered_set<std::uint64_t>{10, 12, 14}));
    EXPECT_EQ(model.selectionAnchor, 10u);
    // Sample 11 is in band 1, where the anchor has no position. The click then acts as a plain
    // one: it replaces the selection and moves the anchor.
    model.select(11, true, false);
    EXPECT_EQ(model.selection, (std::unordered_set<std::uint64_t>{11}));
    EXPECT_EQ(model.selectionAnchor, 11u);
    // The third argument adds to the selection, so 11 stays and 13 joins it.
    model.select(13, false, true);
    EXPECT_EQ(model.selectedCount(), 2u);
}

// A given name wins, then the band's name with the position, then a plain number. Positions count
// from 0 and labels from 1, so position 4 reads "Sample 5".
TEST(QubEditModel, LabelsUnnamedSamplesByBandAndPosition)
{
    QubEditModel model;
    test::loadInto(model, test::setModel(2, 2));
    Sample orphan{.uid = 99, .bandId = 77};
    // No band has the id 77, and a sample without a band reports position 0 instead of failing.
    EXPECT_EQ(model.orderIndexOf(orphan), 0u);
    EXPECT_EQ(model.sampleLabel(orphan, 4), "Sample 5");
    orphan.bandId = model.bandIds[1];
    EXPECT_EQ(model.sampleLabel(orphan, 0), "Band 2 1");
    orphan.name = "Snare";
    EXPECT_EQ(model.sampleLabel(orphan, 0), "Snare");
}

TEST(QubEditModel, NextRoomChannelShowsHiddenRoomsBeforeAddingNewOnes)
{
    QubEditModel model;
    test::loadInto(model, test::setModel(1, 1));
    // The pair is the channel number and the layer that already exists for it, or -1 when the
    // layer has yet to be created.
    EXPECT_EQ(model.nextRoomChannel(), std::pair(1, 1)); // the empty room layer of the file
    EXPECT_TRUE(model.addRoomChannel());
    EXPECT_EQ(model.history.undoList().back().command->name(), std::string{"Add room channel"});
    EXPECT_EQ(model.nextRoomChannel(), std::pair(2, -1));
    EXPECT_TRUE(model.addRoomChannel());
    EXPECT_EQ(model.layers.back().name, "Room B");
    EXPECT_EQ(model.nextRoomChannel(), std::pair(3, -1));
    EXPECT_TRUE(model.addRoomChannel());
    EXPECT_EQ(model.layers.back().name, "Room C");
    // One direct and three room channels are the limit; after that there is no next channel and
    // adding reports false.
    EXPECT_FALSE(model.nextRoomChannel());
    EXPECT_FALSE(model.addRoomChannel());
    EXPECT_THAT(model.channelSlots(), ElementsAre(0, 1, 2, 3));
}

TEST(QubEditModel, RefreshIndexWaitsUntilEveryAnalysisIsValid)
{
    QubEditModel model;
    test::loadInto(model, test::setModel(2, 3));
    model.refreshIndex();
    EXPECT_TRUE(model.sortSuggestions.empty());
    const Analysis measured{.measured = true, .hasLevel = true, .level = -12.0, .position = 3};
    model.setAnalysis(10, measured);
    model.setAnalysis(11, measured);
    const std::uint64_t generation = model.contentGeneration;
    model.refreshIndex();
    // Samples 10 and 11 are measured but 12 is not, so no suggestions are made from the partial
    // data. The generation is marked as indexed all the same, yet the last analysis must still
    // lead to a full refresh below.
    EXPECT_TRUE(model.sortSuggestions.empty());
    EXPECT_EQ(model.indexedGeneration, generation);
    model.setAnalysis(12, measured);
    model.refreshIndex();
    EXPECT_EQ(model.sortSuggestions.size(), 3u);
    EXPECT_EQ(model.pairGroups.at(12), 12u);
}
