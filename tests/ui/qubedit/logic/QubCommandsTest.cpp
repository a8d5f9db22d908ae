/*
 * Runs edits on a QubEditModel and checks both the changed model and what undo brings back. An
 * edit builds a command, execute applies it and, if it succeeds, the history keeps it with its
 * cost. Several tests call revert or apply on the newest history entry directly, which changes the
 * model but leaves the entry in the list. Bands, boundaries, samples and definitions are checked
 * together because one edit often has to keep several of them in step.
 */
#include "ui/qubedit/logic/QubCommands.h"
#include "ui/qubedit/logic/SetFixtures.h"

#include <gmock/gmock.h>

using namespace bt6;
using namespace bt6::ui::qubedit::logic;
using testing::ElementsAre;

namespace {

/// A command of any cost that changes nothing.
struct CostlyCmd final : QubCmd {
    // Set before execute, since the history entry takes its cost from memoryCost.
    std::uint64_t cost = 0;
    bool apply(QubEditModel&) override { return true; }
    bool revert(QubEditModel&) override { return true; }
    std::uint64_t memoryCost() const override { return cost; }
    const char* name() const override { return "Costly"; }
};

/// What the chip menu builds to give a sample another articulation.
bool reassignArticulation(QubEditModel& model, std::uint64_t uid, std::int32_t articulation)
{
    // The uid must be in the model, because the lookup result is used without a null check. The
    // new order key is drawn from the counter once, while the command is built, so applying it
    // again uses the same key.
    auto command = std::make_unique<AssignFieldCmd>();
    command->uid = uid;
    command->field = 'a';
    command->oldValue = model.findSample(uid)->articulation;
    command->newValue = articulation;
    command->oldOrderKey = model.findSample(uid)->orderKey;
    command->newOrderKey = model.nextOrderKey++;
    return model.execute(std::move(command));
}

std::unique_ptr<QubCmd> costly(std::uint64_t cost)
{
    auto command = std::make_unique<CostlyCmd>();
    command->cost = cost;
    return command;
}

} // namespace

TEST(QubEditHistory, KeepsSixtyCommandsAndSixteenMebibytesButAlwaysTheNewest)
{
    QubEditModel model;
    model.resetToNew();
    // The costs run from 100 to 160 and are far below the byte limit, so only the count can push
    // one out. The first goes, which leaves 101 at the front.
    for (int i = 0; i < 61; ++i)
        EXPECT_TRUE(model.execute(costly(100 + static_cast<std::uint64_t>(i))));
    ASSERT_EQ(model.history.undoList().size(), 60u);
    EXPECT_EQ(model.history.undoList().front().cost, 101u);

    model.history.clear();
    // A command over the whole budget stays while it is the newest. The next one, though it costs
    // only 10, pushes it out.
    EXPECT_TRUE(model.execute(costly(QubEditHistory::maxCostBytes + 1)));
    EXPECT_EQ(model.history.undoList().size(), 1u);
    EXPECT_TRUE(model.execute(costly(10)));
    ASSERT_EQ(model.history.undoList().size(), 1u);
    EXPECT_EQ(model.history.undoList().front().cost, 10u);
}

TEST(QubEditHistory, ARefusedCommandStillCountsAsAnEdit)
{
    QubEditModel model;
    model.resetToNew();
    auto rename = std::make_unique<RenameBandCmd>();
    // No band has this id, so the command is built and run but refuses. The edit counter still
    // moves, while the history stays empty.
    rename->bandId = 999;
    rename->newName = "Gone";
    const std::uint64_t edits = model.editCounter;
    EXPECT_FALSE(model.execute(std::move(rename)));
    EXPECT_EQ(model.editCounter, edits + 1);
    EXPECT_TRUE(model.history.undoList().empty());
    // The return comes before any command is made, so the counter does not move this time.
    EXPECT_FALSE(model.renameBand(0, "Ghost")) << "its own name builds nothing";
    EXPECT_EQ(model.editCounter, edits + 1);
}

TEST(QubEditOperations, MovingAndRevertingRestoresOrderAndLocks)
{
    QubEditModel model;
    test::loadInto(model, test::setModel(2, 6)); // band 0: 10, 12, 14; band 1: 11, 13, 15
    const auto before1 = test::columnOf(model, 1);
    EXPECT_FALSE(model.moveSamplesToBand({11, 13}, 1)) << "already there";
    // The samples are appended in the order given, 14 before 10, and not in their old order.
    ASSERT_TRUE(model.moveSamplesToBand({14, 10}, 1));
    EXPECT_THAT(test::columnOf(model, 1), ElementsAre(11, 13, 15, 14, 10));
    // A move sets the sort lock, so revert has to restore the lock as well as the place.
    EXPECT_TRUE(model.findSample(10)->sortLock);
    model.history.undoList().back().command->revert(model);
    EXPECT_THAT(test::columnOf(model, 0), ElementsAre(10, 12, 14));
    EXPECT_EQ(test::columnOf(model, 1), before1);
    EXPECT_FALSE(model.findSample(10)->sortLock);
}

TEST(QubEditOperations, RenameBandTrimsAndCapitalises)
{
    QubEditModel model;
    model.resetToNew();
    EXPECT_TRUE(model.renameBand(1, "  loud\t"));
    EXPECT_EQ(model.bands[1].name, "Loud");
    EXPECT_FALSE(model.renameBand(1, "   "));
    // Only the first letter is raised; the second word keeps its case.
    EXPECT_TRUE(model.renameBand(1, "  soft loud\t"));
    EXPECT_EQ(model.bands[1].name, "Soft loud");
}

TEST(QubEditOperations, AddBandSplitsTheWidestBand)
{
    QubEditModel model;
    model.resetToNew();
    ASSERT_TRUE(model.addBand());
    // The first band, 0 to 34, is cut in the middle at 17, and the new band is the upper half.
    EXPECT_THAT(model.boundaries, ElementsAre(17, 34, 68, 100));
    EXPECT_EQ(model.bands[1].name, "New");

    model.boundaries = {60, 66, 72};
    // Keeps one band more than there are boundaries, as the model needs.
    model.bands.resize(4);
    ASSERT_TRUE(model.addBand());
    EXPECT_EQ(model.boundaries.front(), 30);

    QubEditModel narrow;
    test::loadInto(narrow, test::setModel(12, 0));
    // Twelve bands need eleven boundaries. These lie 11 apart, one step too narrow to split.
    narrow.boundaries = {11, 22, 33, 44, 55, 66, 77, 88, 99, 110, 121};
    EXPECT_FALSE(narrow.addBand()) << "no band is 12 steps wide";

    QubEditModel none;
    none.clear();
    // With no band to split, a first one is made. A single band has a level but no boundary.
    ASSERT_TRUE(none.addBand());
    EXPECT_EQ(none.bands.size(), 1u);
    EXPECT_EQ(none.bandLevels, std::vector<double>{0.5});
    EXPECT_TRUE(none.boundaries.empty());
}

TEST(QubEditOperations, DeleteBandMovesItsSamplesToTheSofterNeighbour)
{
    QubEditModel model;
    test::loadInto(model, test::setModel(3, 6)); // bands: 10 13 | 11 14 | 12 15
    const std::vector<std::int32_t> ids = model.bandIds;
    ASSERT_TRUE(model.deleteBand(2));
    EXPECT_EQ(model.bandIds, (std::vector<std::int32_t>{ids[0], ids[1]}));
    EXPECT_THAT(test::columnOf(model, 1), ElementsAre(11, 14, 12, 15));
    EXPECT_EQ(model.boundaries.size(), 1u);
    // The lowest band has no softer neighbour, so its samples go to the band above and line up
    // behind the ones already there.
    ASSERT_TRUE(model.deleteBand(0));
    EXPECT_THAT(test::columnOf(model, 0), ElementsAre(11, 14, 12, 15, 10, 13));
    EXPECT_FALSE(model.deleteBand(0)) << "the last band stays";
}

TEST(QubEditOperations, DeletingAnArticulationLowersTheOnesAboveAndUndoes)
{
    QubEditModel model;
    test::loadInto(model, test::setModel(1, 6));
    model.addArticulation("FLAM");
    // Puts sample 15 on the articulation after the one to be deleted, so that it survives and its
    // index has to shift.
    ASSERT_TRUE(reassignArticulation(model, 15, 2));
    model.setViewFilter({-1, 2});
    // The flag picks the list: false for articulations, true for room layers.
    ASSERT_TRUE(model.deleteDefinition(false, 1));
    EXPECT_EQ(model.findSample(12), nullptr) << "its samples go with it";
    EXPECT_EQ(model.findSample(15)->articulation, 1);
    // The filter stores an index too, so it has to move from 2 to 1 with the articulation it
    // shows.
    EXPECT_EQ(model.viewFilter, (ViewFilter{-1, 1}));
    EXPECT_EQ(model.articulations.size(), 2u);

    model.history.undoList().back().command->revert(model);
    EXPECT_EQ(model.articulations[1].name, "RIM");
    ASSERT_NE(model.findSample(12), nullptr);
    // The sample returns to its old slot, third in the list, and not to the end.
    EXPECT_EQ(model.uidIndex.at(12), 2);
    EXPECT_EQ(model.findSample(15)->articulation, 2);
    EXPECT_EQ(model.viewFilter, (ViewFilter{-1, 2}));
}

TEST(QubEditOperations, PruningIsOneStepThatUndoesWhole)
{
    QubEditModel model;
    test::loadInto(model, test::setModel(3, 3)); // room layer 2 holds nothing
    // Three samples in three bands means one each, so this move empties band 1.
    ASSERT_TRUE(model.moveSamplesToBand({11}, 0));
    const auto bandsBefore = model.bandIds;
    const auto boundariesBefore = model.boundaries;
    const auto origin = model.bands[1].origin;
    ASSERT_TRUE(model.pruneEmptyGroups());
    const auto& prune = dynamic_cast<const PruneEmptyGroupsCmd&>(*model.history.undoList().back().command);
    EXPECT_STREQ(prune.name(), "Remove empty groups");
    // One part removes the empty band and one the empty room layer, both under a single undo step.
    EXPECT_EQ(prune.parts.size(), 2u);
    EXPECT_EQ(model.bands.size(), 2u);
    EXPECT_EQ(model.layers.size(), 1u);

    model.history.undoList().back().command->revert(model);
    EXPECT_EQ(model.bandIds, bandsBefore);
    EXPECT_EQ(model.boundaries, boundariesBefore);
    EXPECT_EQ(model.bands[1].origin, origin);
    EXPECT_EQ(model.layers.at(1).name, "Room A");

    QubEditModel full;
    test::loadInto(full, test::setModel(1, 3));
    // Removes the empty room layer first, so nothing is left to prune. The call must then return
    // false and add no step.
    full.deleteDefinition(true, 1);
    const auto steps = full.history.undoList().size();
    EXPECT_FALSE(full.pruneEmptyGroups());
    EXPECT_EQ(full.history.undoList().size(), steps);
}

TEST(QubEditOperations, NewArticulationsTakeTheFreeNumbersInIdOrder)
{
    QubEditModel model;
    test::loadInto(model, test::setModel(1, 3)); // ids 1 and 3 are used
    model.addArticulation("");
    model.addArticulation("");
    EXPECT_EQ(model.articulations[2].name, "Articulation 3");
    reassignArticulation(model, 10, 2);
    reassignArticulation(model, 11, 3);
    reassignArticulation(model, 12, 0);
    // Ids 1 (used), 3 (now unused), 4 and 5 (pending, used).
    EXPECT_THAT(model.articulationIds(), ElementsAre(1, 0, 2, 3));

    ASSERT_TRUE(model.pruneEmptyGroups());
    EXPECT_EQ(model.articulations.size(), 3u);
    EXPECT_EQ(model.articulations[1].id, 2u);
    EXPECT_EQ(model.articulations[2].id, 3u);
    for (const Definition& articulation : model.articulations)
        EXPECT_FALSE(articulation.numberPending);

    // Numbers given out by the prune must survive undo and redo, or a sample could end up under a
    // different id.
    auto& prune = *model.history.undoList().back().command;
    prune.revert(model);
    prune.apply(model);
    EXPECT_EQ(model.articulations[1].id, 2u) << "the same number again after undo and redo";
}

TEST(QubEditOperations, NextArticulationNameSkipsTakenNamesIgnoringCase)
{
    const std::vector<Definition> list{{.id = 1, .name = "CENTER"}, {.id = 2, .name = "articulation 3"}};
    // Two entries make 3 the first number tried. It is taken in lower case, so 4 follows.
    EXPECT_EQ(nextArticulationName(list), "Articulation 4");
}

TEST(QubEditOperations, MoveDefinitionRenumbersByDisplayOrder)
{
    QubEditModel model;
    test::loadInto(model, test::setModel(1, 3));
    model.addArticulation("FLAM"); // ids 1, 3, 4
    EXPECT_FALSE(model.moveDefinition(false, 1, 2, false)) << "already right before it";
    // Moves entry 0 to the place after entry 2. The entries keep their index and only the ids
    // change: display order 1, 2, 0 gets the ids 1, 2, 3.
    ASSERT_TRUE(model.moveDefinition(false, 0, 2, true));
    EXPECT_EQ(model.articulations[0].id, 3u);
    EXPECT_EQ(model.articulations[1].id, 1u);
    EXPECT_EQ(model.articulations[2].id, 2u);
    EXPECT_THAT(model.definitionOrder(false), ElementsAre(1, 2, 0));
}

TEST(QubEditOperations, AddSampleRevertsAndReappliesIntoTheSameSlot)
{
    QubEditModel model;
    model.resetToNew();
    std::vector<float> audio(64, 0.5f);
    ASSERT_TRUE(model.addNewSample({.name = "One", .bandPosition = 2, .frames = 64, .audio = audio}));
    auto& add = dynamic_cast<AddSampleCmd&>(*model.history.undoList().back().command);
    // The 3 is the length of the name "One", and the 256 is 64 floats of 4 bytes.
    EXPECT_EQ(add.memoryCost(), 296u + 3u + 256u);
    const std::uint64_t uid = add.record.uid;
    add.revert(model);
    EXPECT_FALSE(model.isLive(uid));
    EXPECT_FALSE(model.samplesRemoved) << "its audio never reached a file";
    // Applying again must bring back the same uid in the same slot, because later commands refer
    // to samples by uid.
    add.apply(model);
    EXPECT_EQ(model.uidIndex.at(uid), 0);
    EXPECT_EQ(model.samples.size(), 1u);
    EXPECT_EQ(model.findSample(uid)->bandId, model.bandIds[2]);
}

TEST(QubEditOperations, UndoingTheAddOfASavedSampleMarksSamplesRemoved)
{
    QubEditModel model;
    model.resetToNew();
    ASSERT_TRUE(model.addNewSample({.name = "One", .bandPosition = 0, .frames = 10}));
    model.markSaved();
    // Cleared by hand, so that a true value below can only come from the revert.
    model.samplesRemoved = false;
    model.history.undoList().back().command->revert(model);
    EXPECT_TRUE(model.samplesRemoved);
}

TEST(QubEditOperations, ReplaceAudioChecksItsBounds)
{
    QubEditModel model;
    test::loadInto(model, test::setModel(1, 1));
    AudioState after = AudioState::of(*model.findSample(10));
    after.frames = 0;
    EXPECT_FALSE(model.replaceAudio(10, after));
    after.frames = 500;
    after.playStart = 100;
    // An end of 0 is taken as the end of the audio, which is why 500 is stored.
    after.playEnd = 0;
    ASSERT_TRUE(model.replaceAudio(10, after));
    EXPECT_EQ(model.findSample(10)->playEnd, 500u);
    EXPECT_TRUE(model.findSample(10)->boundsEdited);
    // A start equal to the frame count leaves nothing to play, so it is refused.
    after.playStart = 500;
    EXPECT_FALSE(model.replaceAudio(10, after));
    // These are the bounds left by the replacement above, and an edit without effect reports
    // false.
    EXPECT_FALSE(model.setPlayBounds(10, 100, 500)) << "unchanged";
    EXPECT_TRUE(model.setPlayBounds(10, 0, 400));
    EXPECT_TRUE(model.pendingAnalysis.contains(10));
}
