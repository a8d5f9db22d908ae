/*
 * Drives the asynchronous loading of sets through the loadout and checks what ends up playing,
 * what the session names and what the caller is told. A load or restore is started, the fixture
 * lets the pending work finish, and then the engine's and the session's views are compared. The
 * two may differ on purpose: during a preview the lane plays a working copy while its path still
 * names its own set. The later tests add such copies, written to the instance's unsaved folder,
 * and check how they are previewed, restored, discarded or made again.
 */
#include "core/Utf8.h"
#include "platform/Files.h"
#include "processor/LoadoutFixture.h"
#include "state/UnsavedFolder.h"
#include "support/LegacySets.h"

#include <fstream>

namespace bt6::test {

using LaneLoading = LoadoutFixture;

TEST_F(LaneLoading, OfTwoQuickLoadsOnlyTheSecondInstallsAndAnswers)
{
    const auto first = setNamed("First"), second = setNamed("Second");
    bool firstAnswered = false;
    loadout.loader.loadQubAsync({core::Lane::Kick, first, QubLoadOrigin::User},
                                [&](const auto&) { firstAnswered = true; });
    EXPECT_TRUE(loadout.sets.requests.isUserLoadInFlight(core::Lane::Kick));

    // The second request is for another lane and still supersedes the first: Kick stays empty and
    // its callback is not called, even once nothing is in flight.
    EXPECT_EQ(load(core::Lane::Snare, second).error, "");
    EXPECT_FALSE(firstAnswered);
    EXPECT_EQ(playing(core::Lane::Kick), "");
    EXPECT_EQ(playing(core::Lane::Snare), second);
    EXPECT_FALSE(loadout.sets.requests.isAnyInFlight());
}

TEST_F(LaneLoading, ABadFileGivesItsErrorAndTheOldSetKeepsPlaying)
{
    const auto good = setNamed("Good"), cut = setNamed("Cut");
    std::filesystem::resize_file(cut, 100);
    std::ofstream(scratchPath("Text.wav")) << "no audio";
    // A version-6 set saved without samples, and a legacy placeholder: neither is damaged.
    auto emptied = drums::makeSetOf({noise(3000)});
    emptied.model.samples.clear();
    // The summary is tallied again from the emptied list, so the file agrees with itself and is
    // refused for having no samples, not for being inconsistent.
    emptied.model.summ.tally(emptied.model.samples);
    emptied.model.peaks.clear();
    emptied.blobs.clear();
    const auto empty = drums::writeSet(scratchPath("Empty.qub"), emptied);
    const auto stub = LegacyFile({.magic = "Qub_v3.0"}).save(scratchPath("Stub.qub"));
    // Snare holds a good set while the bad files go to Kick, so each failure can be seen to leave
    // both the sound and the path of Snare alone.
    load(core::Lane::Snare, good);

    // The kind alone does not tell the cases apart: the absent file and the placeholder both give
    // Legacy, and the two flags separate them.
    const struct {
        std::string path;
        QubErrorKind kind;
        bool missing, noSamples;
    } cases[] = {{cut, QubErrorKind::Container, false, false},
                 {scratchPath("Text.wav"), QubErrorKind::PlainAudio, false, false},
                 {scratchPath("Nowhere.qub"), QubErrorKind::Legacy, true, false},
                 {empty, QubErrorKind::Instrument, false, true},
                 {stub, QubErrorKind::Legacy, false, true}};
    for (const auto& [path, kind, missing, noSamples] : cases) {
        const auto outcome = load(core::Lane::Kick, path);
        EXPECT_NE(outcome.error, "") << path;
        EXPECT_EQ(outcome.errorKind, kind) << path;
        EXPECT_EQ(outcome.fileMissing, missing) << path;
        EXPECT_EQ(outcome.noSamples, noSamples) << path;
        EXPECT_EQ(playing(core::Lane::Snare), good);
        EXPECT_EQ(loadout.sets.path(core::Lane::Snare), good);
    }
    EXPECT_EQ(load(6, good).error, "load: lane out of range");
}

TEST_F(LaneLoading, TheUsersWorkFollowsASetToAnotherLane)
{
    const auto snare = setNamed("Snare"), layer = setNamed("Layer"), kick = setNamed("Kick");
    load(core::Lane::Snare, snare);
    loadout.stacks.addToLaneStack(core::Lane::Snare, layer);
    set("snare.level", -6.0f);
    set("snare.pitch", 3.0f);
    set("snare.stack2.level", 30.0f);

    // Loading into Kick takes the work on Snare along: the old set and its layer become Kick's
    // stack in that order, and the level of -6 and the second slot's 30 arrive under Kick's
    // parameters. Snare is left without a set or a stack.
    load(core::Lane::Kick, kick);
    EXPECT_EQ(context.currentLane, core::Lane::Kick);
    EXPECT_EQ(playing(core::Lane::Snare), "");
    EXPECT_FALSE(session.laneSets[core::Lane::Snare].present);
    EXPECT_EQ(stackOf(core::Lane::Kick), (std::vector{snare, layer}));
    EXPECT_TRUE(stackOf(core::Lane::Snare).empty());
    EXPECT_NEAR(value("kick.level"), -6.0f, 1e-3f);
    EXPECT_NEAR(value("kick.stack2.level"), 30.0f, 1e-3f);
    EXPECT_EQ(value("kick.pitch"), 0.0f) << "the pitch belonged to the old set";

    // With the Auto origin the same kind of load to another lane installs nothing on Ride and
    // leaves no request behind.
    EXPECT_EQ(load(core::Lane::Ride, snare, QubLoadOrigin::Auto).error, "no answer")
        << "only the user changes the lane";
    EXPECT_EQ(playing(core::Lane::Ride), "");
    EXPECT_FALSE(loadout.sets.requests.isAnyInFlight());
}

TEST_F(LaneLoading, ASetBringsItsLayerLevelsAndAnArticulationThatItHas)
{
    const auto path = drums::writeSet(scratchPath("Toms.qub"), {.drum = drums::Drum::Tom,
                                                                .bands = 1,
                                                                .takes = 1,
                                                                .withRoom = true,
                                                                .articulations = drums::tomArticulations()});
    set("snare.layer1.trim", -5.0f);
    // Articulation 3 exists in the set and is selected as asked; 9 does not, and the selection
    // falls back to 1.
    for (const auto& [wanted, selected] : {std::pair{3, 3.0f}, {9, 1.0f}}) {
        loadout.loader.loadQubAsync({core::Lane::Toms, path, QubLoadOrigin::User, wanted});
        settle();
        EXPECT_EQ(value("toms.art.sel"), selected);
    }
    EXPECT_NEAR(value("toms.layer2.level"), 50.0f, 1e-3f);
    EXPECT_EQ(value("toms.layer1.trim"), 0.0f);
    const auto heard = context.compiler.detectParams(core::Lane::Toms);
    // The set's level of 50 must count once. The instrument and the lane each have a gain for this
    // layer, and their product is 0.5; if both carried the level, it would be 0.25.
    EXPECT_NEAR(heard.instrumentLayerGains[1] * heard.layerGain[1], 0.5f, 1e-5f);
}

TEST_F(LaneLoading, EverySetFollowsTheSessionsRateEvenIfItsAudioFileIsGone)
{
    const auto wav = drums::writeWav(scratchPath("Hit.wav"), noise(3000), 44100), layer = setNamed("Layer");
    load(core::Lane::Snare, wav);
    loadout.stacks.loadIntoStackSlot(core::Lane::Snare, 0, layer);
    loadout.parkedSets.loadQubIntoStore(params::ParkingStore::Kit, core::Lane::Ride, layer);
    // The WAV goes before the rate changes, so the new rate has to be reached without reading it
    // again.
    fs::removeFile(wav);
    host.prepare(96000.0, 512, true);
    settle();

    // A set can sit in the lane itself, in a stack slot or in a parking store, and each has to
    // follow. 3000 frames at 44.1 kHz become about 6531 at 96 kHz, with two frames allowed for
    // rounding.
    for (const auto& instrument :
         {context.engine.laneInstrument(core::Lane::Snare), context.engine.slotInstrument(core::Lane::Snare, 0),
          loadout.parkedSets.parkedSet(params::ParkingStore::Kit, core::Lane::Ride).instrument}) {
        ASSERT_NE(instrument, nullptr);
        EXPECT_NEAR(static_cast<double>(instrument->heads.headInfo.at(0).framesOut), 3000 * 96000.0 / 44100.0, 2.0);
    }
}

TEST_F(LaneLoading, ARestoredSetThatDoesNotLoadIsKeptForTheUserToBeToldOfOnce)
{
    const auto good = setNamed("Good"), gone = setNamed("Gone");
    load(core::Lane::Snare, good);
    const auto saved = host.saveState();
    load(core::Lane::Snare, gone);
    const auto savedGone = host.saveState();

    // One file is cut in half and the other removed, so both restores fail, but only the second
    // may report a missing file.
    std::filesystem::resize_file(good, std::filesystem::file_size(good) / 2);
    fs::removeFile(gone);
    for (const auto& [state, path, missing] : {std::tuple{saved, good, false}, {savedGone, gone, true}}) {
        host.restoreState(state);
        EXPECT_EQ(playing(core::Lane::Snare), "");
        EXPECT_EQ(loadout.sets.path(core::Lane::Snare), path) << "the session still names its set";
        // The failure on Snare is handed out even when asked for with Kick, which is why it names
        // its lane. Taking it clears it, so the second call below finds nothing.
        const auto failed = loadout.sets.takeFailedRestore(core::Lane::Kick);
        ASSERT_TRUE(failed) << path;
        EXPECT_EQ(failed->lane, core::Lane::Snare);
        EXPECT_EQ(failed->path, path);
        EXPECT_EQ(failed->outcome.fileMissing, missing) << path;
        EXPECT_FALSE(loadout.sets.takeFailedRestore(core::Lane::Snare));
    }

    // A restore that loads its sets forgets what an earlier one could not load.
    host.restoreState(savedGone);
    const auto other = setNamed("Other");
    load(core::Lane::Snare, other);
    // The failure of the restore above has deliberately not been taken, so it is this successful
    // restore that has to clear it.
    host.restoreState(host.saveState());
    EXPECT_EQ(playing(core::Lane::Snare), other);
    EXPECT_FALSE(loadout.sets.takeFailedRestore(core::Lane::Snare));
}

class Previews : public LoadoutFixture {
protected:
    // Writes a set into the unsaved folder of this very instance. The location matters: a set
    // elsewhere is not accepted as a preview.
    std::string workingCopy(const std::string& name)
    {
        const auto file = unsavedSubfolder(loadout.unsaved.instanceId()).getChildFile(name + ".qub");
        return drums::writeSet(file.getFullPathName().toStdString(), drums::makeSetOf({noise(3000)}));
    }

    const std::string own = setNamed("Own");
};

TEST_F(Previews, TheNewestPlaysWhileTheLaneGoesOnNamingItsOwnSet)
{
    load(core::Lane::Snare, own);
    const auto skipped = workingCopy("Take-2"), newest = workingCopy("Take-3");
    // The queue order is Take-1, Take-2, Take-3, Elsewhere. The last one lies outside the unsaved
    // folder and is ignored, so Take-3 counts as the newest.
    for (const auto& path : {workingCopy("Take-1"), skipped, newest, setNamed("Elsewhere")})
        loadout.preview.queueEditorPreview(core::Lane::Snare, path);
    settle();
    settle();
    EXPECT_EQ(playing(core::Lane::Snare), newest);
    EXPECT_EQ(loadout.sets.path(core::Lane::Snare), own);

    loadout.preview.endEditorPreview(core::Lane::Snare);
    settle();
    EXPECT_EQ(playing(core::Lane::Snare), own);

    // Ending a preview that was queued a moment ago withdraws it as well: nothing is left in
    // flight that could replace the lane's own set later.
    loadout.preview.queueEditorPreview(core::Lane::Snare, skipped);
    loadout.preview.endEditorPreview(core::Lane::Snare);
    EXPECT_FALSE(loadout.sets.requests.isAnyInFlight());
    settle();
    EXPECT_EQ(playing(core::Lane::Snare), own);
}

TEST_F(Previews, ACopyOfTheSetThatTheLaneLeavesLetsTheChosenSetArrive)
{
    const auto next = setNamed("Next");
    for (const auto origin : {QubLoadOrigin::Auto, QubLoadOrigin::User}) {
        load(core::Lane::Snare, own);
        loadout.loader.loadQubAsync({core::Lane::Snare, next, origin});
        // The preview is requested while the load of the next set is still pending. It belongs to
        // the set being left, so it must neither cancel that load nor play over its result,
        // whichever origin the load has.
        loadout.preview.requestEditorPreview(core::Lane::Snare, workingCopy("Take-1"));
        settle();
        EXPECT_EQ(loadout.sets.path(core::Lane::Snare), next) << static_cast<int>(origin);
        EXPECT_EQ(playing(core::Lane::Snare), next) << static_cast<int>(origin);
    }
}

TEST_F(Previews, UnsavedWorkComesBackWithTheSessionAndFromTheOtherMode)
{
    load(core::Lane::Snare, own);
    const auto copy = workingCopy("Take-1");
    // The state names both the lane's set and the working copy made from it. After the restore the
    // copy is what plays, while the path goes on naming the source.
    session.unsaved = {.present = true, .editorLane = core::Lane::Snare, .editorSource = own, .editorSnapshot = copy};
    host.restoreState(host.saveState());
    EXPECT_EQ(playing(core::Lane::Snare), copy);

    setMode(params::InputMode::Kit);
    // The switch back follows without settling in between, and the lane must still return to the
    // copy, not to the saved set.
    setMode(params::InputMode::Drum);
    settle();
    EXPECT_EQ(playing(core::Lane::Snare), copy);
    EXPECT_EQ(loadout.sets.path(core::Lane::Snare), own);

    const auto other = workingCopy("Take");
    // The count is 1: the copy Take-1 goes, while the file named exactly Take stays, and the lane
    // then has no unsaved path.
    EXPECT_EQ(loadout.unsaved.discardUnsavedQubs(core::Lane::Snare, "Take"), 1);
    EXPECT_FALSE(fs::isFile(copy));
    EXPECT_TRUE(fs::isFile(other));
    EXPECT_EQ(loadout.unsaved.unsavedQubPathForLane(core::Lane::Snare), "");
}

TEST_F(Previews, AStateCannotAimTheDiscardAtAFolderOutsideUnsaved)
{
    // The file is called Take-1 like a real working copy, so its name would match the discard and
    // only its location speaks against it.
    const auto victim = setNamed("Take-1");
    const auto inside = unsavedSubfolder("x");
    // The path begins in an unsaved folder and climbs out of it with a relative part. The
    // assertion below proves that it reaches the file; otherwise a count of 0 would show nothing.
    const auto escape = inside.getFullPathName() + "/" + juce::File(core::utf8(victim)).getRelativePathFrom(inside);
    session.unsaved = {.present = true, .editorLane = core::Lane::Snare, .editorSnapshot = escape.toStdString()};
    ASSERT_TRUE(fs::isFile(session.unsaved.editorSnapshot));

    EXPECT_EQ(loadout.unsaved.discardUnsavedQubs(core::Lane::Snare, "Take"), 0);
    EXPECT_TRUE(fs::isFile(victim));
}

TEST_F(Previews, ASetOfDroppedFilesIsMadeAgainWhenItIsGone)
{
    const auto dropped = drums::writeWav(scratchPath("Dropped.wav"), drums::render({}, 44100.0), 44100);
    load(core::Lane::Snare, own);
    session.unsaved.present = true;
    // The state records which audio files the lane's set was made from. With the set itself
    // deleted, the restore can build a new one from them.
    session.unsaved.dropSources[core::Lane::Snare] = {dropped};
    const auto saved = host.saveState();
    load(core::Lane::Snare, setNamed("Other"));
    fs::removeFile(own);

    host.restoreState(saved);
    settle();
    EXPECT_TRUE(isUnsavedQubPath(playing(core::Lane::Snare)));
    // Unlike a preview, the remade set becomes the one that the lane names, since the old file is
    // gone. The sources stay recorded with it.
    EXPECT_EQ(loadout.sets.path(core::Lane::Snare), playing(core::Lane::Snare));
    EXPECT_EQ(session.unsaved.dropSources[core::Lane::Snare], std::vector{dropped});
    EXPECT_FALSE(loadout.sets.takeFailedRestore(core::Lane::Snare)) << "the lane has its sound again";
}

} // namespace bt6::test
