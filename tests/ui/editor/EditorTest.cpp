/*
 * Runs the whole editor on a standalone processor and checks what the user sees and what ends up
 * on disk: notices, questions about unsaved work, lane selection, window size and saved sets.
 * Files are written to scratch paths, handed over as drops or as session state, and the outcome is
 * read from the loadout, the retained state or the visible controls. Loads finish while messages
 * are pumped, so a test waits for a path or notice before it checks the result. Editor ticks are
 * called by hand, and pressing a button runs one first.
 */
#include "format/Qub6File.h"
#include "library/folders/LibraryFolders.h"
#include "processor/loading/QubBuild.h"
#include "state/UnsavedFolder.h"
#include "ui/edit/samples/SamplePane.h"
#include "ui/editor/EditorRig.h"
#include "ui/shell/pages/EditPage.h"
#include "ui/shell/pages/LibraryPage.h"
#include "ui/widgets/services/WebAddress.h"

#include <filesystem>

namespace bt6::test {
namespace {

using namespace ui::editor;

class Editor : public EditorRig {
protected:
    // The path depends on the name alone, so a second call with the same name writes to the same
    // file. Tests that must tell two loads apart need two names.
    static std::string setNamed(const std::string& name)
    {
        return drums::writeSet(scratchPath(name + ".qub"), drums::makeSetOf({noise(3000)}));
    }

    /// The samples of a set file as it reads now; -1 when it cannot be read.
    static int sampleCount(const juce::File& file)
    {
        // The file is opened afresh on each call, so the count reflects what was written to disk
        // and not what the processor holds.
        const auto set = fmt::Qub6File::open(file.getFullPathName().toStdString());
        return set ? static_cast<int>(set->model().samples.size()) : -1;
    }

    /// A folder of three short recordings named `stem` 1 to 3.
    static juce::File threeRecordings(const std::string& stem)
    {
        const auto folder = juce::File(scratchPath("hits"));
        folder.createDirectory();
        for (std::uint32_t seed = 1; seed <= 3; ++seed)
            drums::writeWav(
                folder.getChildFile(stem + " " + std::to_string(seed) + ".wav").getFullPathName().toStdString(),
                noise(3000, seed), 44100);
        return folder;
    }

    // An unreadable file and a set without name or drum both give empty strings, so compare the
    // result with a pair that is not empty.
    static std::pair<std::string, std::string> nameAndDrumOf(const juce::File& file)
    {
        const auto set = fmt::Qub6File::open(file.getFullPathName().toStdString());
        return set ? std::pair(set->model().mtad.name.value_or(""), set->model().mtad.drum_type.value_or(""))
                   : std::pair<std::string, std::string>();
    }

    /// As a restored session leaves it: the snare has a working copy that was never saved.
    juce::File leaveUnsavedWork()
    {
        // The file name follows the pattern that unsavedOwnerTag reads: sixteen lower-case hex
        // digits, a hyphen, a decimal number and the extension.
        const auto copy = unsavedSubfolder("0123456789abcdef").getChildFile("fedcba9876543210-7.qub");
        auto& record = processor->context().retainedState.unsaved;
        // Assigning the whole record also resets its other fields, such as the drop sources of
        // every lane. The snapshot path must therefore be set after this line.
        record = {.present = true, .editorLane = core::Lane::Snare};
        record.editorSnapshot =
            drums::writeSet(copy.getFullPathName().toStdString(), {.bands = 1, .takes = 1, .name = "Mine"});
        return copy;
    }
};

TEST_F(Editor, ADamagedSetIsReportedAndTheLaneKeepsItsSound)
{
    const auto good = setNamed("good"), damaged = setNamed("damaged");
    juce::File(damaged).replaceWithText("nothing like a set");
    // A good set has to be playing first, otherwise there would be no sound for the failed load to
    // leave in place.
    drop({good});
    ASSERT_TRUE(comesToPlay(good));

    drop({damaged});
    EXPECT_TRUE(awaitNotice().starts_with("Cannot load that QUB"));
    EXPECT_EQ(errorCodeInText(notice()), 454);
    // The engine's own instrument is asked, since a path in the loadout would not prove which
    // sound the lane plays.
    EXPECT_EQ(originPath(*processor->context().engine.laneInstrument(core::Lane::Snare)), good);
    press("OK");
    EXPECT_EQ(notice(), "");
}

TEST_F(Editor, ASessionWhoseSetIsDamagedOrGoneSaysSoOnceAndShowsNoSetAsChosen)
{
    const auto damaged = setNamed("damaged"), gone = setNamed("gone");
    // The set must be whole while the session is saved: the lambda waits until it plays, and only
    // then does the state refer to it. The files are spoiled after both sessions exist.
    const auto savedWith = [&](const std::string& path) {
        drop({path});
        EXPECT_TRUE(comesToPlay(path));
        juce::MemoryBlock saved;
        processor->getStateInformation(saved);
        return saved;
    };
    const auto withDamaged = savedWith(damaged), withGone = savedWith(gone);
    // Half the file remains, so it exists and can be opened but its content is cut short. That
    // separates the damaged case from the missing one, which has its own wording.
    std::filesystem::resize_file(damaged, std::filesystem::file_size(damaged) / 2);
    juce::File(gone).deleteFile();

    const std::pair<const juce::MemoryBlock&, std::string> sessions[]{
        {withDamaged, "That QUB could not be loaded. It may be damaged, or it may not be a Brontal QUB."},
        {withGone, "That QUB could not be loaded because its file is missing."},
    };
    for (const auto& [saved, body] : sessions) {
        processor->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
        editor.timerCallback();
        EXPECT_EQ(notice(), "Cannot load that QUB: " + body + " (Error 454)");
        // Unlike a failed drop, a failed restore empties the lane. Keeping the earlier sound would
        // make the lane play something that the session did not ask for.
        EXPECT_EQ(processor->context().engine.laneInstrument(core::Lane::Snare), nullptr);
        EXPECT_EQ(editor.libraryServices().feeds.lanePath(core::Lane::Snare), "") << body;
        press("OK");
        // A further tick would bring the notice back if the failure were still pending after it
        // was dismissed.
        editor.timerCallback();
        EXPECT_EQ(notice(), "") << "told once";
    }
}

TEST_F(Editor, EachLaneWhoseSetARestoredSessionCannotLoadIsToldInTurn)
{
    // Kit mode plays a set in every lane.
    setMode(params::InputMode::Kit);
    const auto damaged = setNamed("damaged"), gone = setNamed("gone");
    // These loads report their error on return, so no pumping is needed before the state is saved.
    ASSERT_EQ(loadout.loader.loadQubNow(core::Lane::Kick, gone).error, "");
    ASSERT_EQ(loadout.loader.loadQubNow(core::Lane::Snare, damaged).error, "");
    juce::MemoryBlock saved;
    processor->getStateInformation(saved);
    const auto other = setNamed("other");
    // Both lanes move to a third set, so the restore has to load the two spoiled files again and
    // cannot find them already playing.
    for (const int lane : {core::Lane::Kick, core::Lane::Snare})
        ASSERT_EQ(loadout.loader.loadQubNow(lane, other).error, "");
    std::filesystem::resize_file(damaged, std::filesystem::file_size(damaged) / 2);
    juce::File(gone).deleteFile();

    processor->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    // The lane in view first, then the others.
    for (const auto* body : {"It may be damaged, or it may not be a Brontal QUB.", "because its file is missing."}) {
        editor.timerCallback();
        EXPECT_NE(notice().find(body), std::string::npos) << notice();
        // The second tick must neither clear the first notice nor move on to the next lane while
        // the first is unanswered.
        editor.timerCallback();
        EXPECT_NE(notice().find(body), std::string::npos) << "stays until dismissed";
        press("OK");
    }
    editor.timerCallback();
    EXPECT_EQ(notice(), "");
}

TEST_F(Editor, SaysWhyADropHasNothingToLoad)
{
    // The folder carries the extension of a set, so judging by the name alone would take it for
    // one.
    juce::File(scratchPath("empty.qub")).createDirectory();
    const juce::File stray(scratchPath("notes.txt"));
    stray.replaceWithText("notes");
    // A single path is named in the message, while two or more share one general sentence.
    const std::pair<juce::StringArray, std::string> drops[]{
        {{scratchPath("empty.qub")}, "empty.qub is a folder that holds no sample set or audio file."},
        {{stray.getFullPathName()}, "notes.txt is not a sample set or an audio file that Brontal reads."},
        {{stray.getFullPathName(), scratchPath("empty.qub")},
         "None of the dropped files is a sample set or an audio file that Brontal reads."},
    };
    for (const auto& [paths, text] : drops) {
        drop(paths);
        // The notice is read without pumping: these drops are refused before any load starts.
        EXPECT_EQ(notice(), "Nothing to load: " + text);
        press("OK");
    }

    // Only the magic of a version-6 set, and nothing after it.
    const juce::File cut(scratchPath("cut.qub"));
    // The length is passed explicitly because the data ends in zero bytes, where a plain string
    // would stop. Eight bytes of magic and four zeros make 12.
    cut.replaceWithData("QUB6\r\n\x1A\n\0\0\0\0", 12);
    drop({cut.getFullPathName()});
    const auto refusal = awaitNotice();
    EXPECT_TRUE(refusal.starts_with("Cannot load that QUB")) << refusal;
    // Building the file directly gives the exact reason, which the notice words more simply. 12
    // bytes are fewer than the 96 that superblock and footer need, so the container is refused
    // before any content is read.
    const auto outcome = buildQub(cut.getFullPathName().toStdString(), 44100).outcome;
    EXPECT_EQ(outcome.errorKind, QubErrorKind::Container);
    EXPECT_EQ(outcome.error, "file is 12 bytes — smaller than superblock+footer (96)");
}

TEST_F(Editor, NamesWhatASavedSessionThatCannotBeReadLacks)
{
    const std::string damaged = "this is no state block, only some words of text";
    processor->setStateInformation(damaged.data(), static_cast<int>(damaged.size()));
    // The tick comes before the check because the text was handed to the processor, not to the
    // editor.
    editor.timerCallback();
    // The program is its own host.
    EXPECT_EQ(notice(), "The saved session could not be read: Brontal could not read that saved session (not a BT6S "
                        "state block). The session goes on as it was.");
}

TEST_F(Editor, AFolderOfRecordingsBecomesOneSet)
{
    const auto folder = juce::File(scratchPath("hits"));
    folder.createDirectory();
    const auto inFolder = [&](const char* name) { return folder.getChildFile(name).getFullPathName().toStdString(); };
    std::uint32_t seed = 0;
    // The four names are written out of order to show three rules: numbers sort by value, so 2
    // comes before 10, case does not count, and a hidden file is left out.
    for (const auto name : {"snare 10.wav", "snare 2.wav", "Snare 1.wav", ".hidden.wav"})
        drums::writeWav(inFolder(name), noise(3000, ++seed), 44100);
    const juce::StringArray dropped(folder.getFullPathName());
    EXPECT_EQ(expandDroppedPaths(dropped),
              std::vector({inFolder("Snare 1.wav"), inFolder("snare 2.wav"), inFolder("snare 10.wav")}));

    EXPECT_FALSE(editor.isInterestedInFileDrag({"/notes.txt"}));
    editor.fileDragEnter(dropped, 0, 0);
    // One folder is dragged, but the hint counts the three recordings that it expands to.
    EXPECT_EQ(control<DropAffordance>(editor, "Drop hint").getLabel().toStdString(), "DROP 3 FILES — NEW QUB");
    drop(dropped);
    EXPECT_EQ(findControl(editor, "Drop hint"), nullptr);

    // The set made from the recordings has no file chosen by the user, so the lane's path points
    // into the unsaved folder.
    ASSERT_TRUE(pumpUntil([this] { return isUnsavedQubPath(loadout.sets.path(core::Lane::Snare)); }));
    EXPECT_EQ(processor->context().retainedState.unsaved.dropSources[core::Lane::Snare].size(), 3u);
}

TEST_F(Editor, TheProcessorFollowsTheSelectedLaneAndKitRemembersItsOwn)
{
    const auto set = setNamed("a");
    drop({set});
    ASSERT_TRUE(comesToPlay(set));
    shell.laneSelection.select(core::Lane::Kick);
    // The processor takes over the selected lane on the editor's tick, so the check has to follow
    // one.
    editor.timerCallback();
    EXPECT_EQ(processor->context().currentLane, core::Lane::Kick);

    setMode(params::InputMode::Kit);
    shell.laneSelection.select(core::Lane::Ride);
    // No tick runs between selecting Ride and changing the mode, so the selection must be
    // remembered for Kit as part of the change itself.
    setMode(params::InputMode::Drum);
    EXPECT_EQ(shell.laneSelection.current(), core::Lane::Kick);
    setMode(params::InputMode::Kit);
    EXPECT_EQ(shell.laneSelection.current(), core::Lane::Ride);
}

TEST_F(Editor, UnsavedWorkIsNotReplacedUnasked)
{
    const auto copy = leaveUnsavedWork();
    const auto set = setNamed("next");
    const auto dropAndAnswer = [&](const std::string& answer) {
        drop({set});
        // The question appears while messages are pumped, so its buttons can be pressed only after
        // this.
        pumpPending();
        press(answer);
    };

    dropAndAnswer("CANCEL");
    // Cancelling must leave no load under way as well as keep the working copy, or the dropped set
    // would still arrive later.
    EXPECT_FALSE(loadout.sets.requests.isUserLoadInFlight(core::Lane::Snare));
    EXPECT_TRUE(copy.exists());

    const auto older = lib::userQubsFolder().getChildFile("Mine.qub");
    // The existing file is created empty, so a size of 0 further down proves that it was not
    // written before the user agreed.
    older.create();
    dropAndAnswer("SAVE");
    auto* field =
        findVisible(*shell.overlayHost.card(), [](auto& c) { return dynamic_cast<juce::TextEditor*>(&c) != nullptr; });
    auto& name = dynamic_cast<juce::TextEditor&>(*field);
    // The working copy is called Mine and that file name is taken, so the next free name is
    // offered.
    EXPECT_EQ(name.getText(), "Mine_1");
    typeInto(name, "Mine");
    EXPECT_TRUE(awaitNotice().starts_with("Replace that file?"));
    EXPECT_EQ(older.getSize(), 0);

    // The samples are counted before the answer because the working copy is deleted once it has
    // been saved.
    const auto samples = sampleCount(copy);
    // Without this guard two unreadable files would compare as equal, both giving -1.
    ASSERT_GT(samples, 0);
    press("REPLACE");
    ASSERT_TRUE(comesToPlay(set));
    EXPECT_EQ(sampleCount(older), samples);
    EXPECT_FALSE(copy.exists());
    // The library lists the saved set as it now is.
    EXPECT_TRUE(pumpUntil([&] {
        // The snapshot is kept in a local so that the pointer found in it stays valid for the
        // comparison. The size has to match too, since an entry for the earlier empty file would
        // satisfy a search by path.
        const auto index = editor.libraryServices().link.client().snapshot();
        const auto* saved = index.find(older.getFullPathName().toStdString());
        return saved != nullptr && saved->fileBytes == static_cast<std::uint64_t>(older.getSize());
    }));
}

TEST_F(Editor, AnAnswerAboutUnsavedWorkCountsAlsoWhenItsCardHasGoneMeanwhile)
{
    leaveUnsavedWork();
    const auto set = setNamed("next");
    drop({set});
    pumpPending();
    // The handler is called directly, and the card is replaced before any message is pumped. The
    // answer therefore has to take effect without relying on its own card.
    control<juce::Button>(*shell.overlayHost.card(), "DON'T SAVE").onClick();
    // The overlay host takes ownership on the next line. This raw pointer is kept to compare
    // identity at the end.
    auto* newer = new juce::Component();
    shell.overlayHost.showCard(std::unique_ptr<juce::Component>(newer), ui::shell::OverlayKind::Library);

    ASSERT_TRUE(comesToPlay(set));
    // Finishing the answer must not close a card that was opened after it.
    EXPECT_EQ(shell.overlayHost.card(), newer);
}

TEST_F(Editor, DroppedRecordingsAskAboutUnsavedWorkOnce)
{
    leaveUnsavedWork();
    const auto folder = juce::File(scratchPath("hits"));
    folder.createDirectory();
    for (std::uint32_t seed = 1; seed <= 8; ++seed)
        drums::writeWav(folder.getChildFile("hit " + std::to_string(seed) + ".wav").getFullPathName().toStdString(),
                        noise(44100, seed), 44100);
    const auto asked = [this] { return shell.overlayHost.overlayKind() == ui::shell::OverlayKind::UnsavedLoad; };
    drop({folder.getFullPathName()});
    pumpPending();
    ASSERT_TRUE(asked());
    press("DON'T SAVE");
    ASSERT_TRUE(pumpUntil([&] { return !asked(); }));

    // The answer covers the set that the recordings become, even if the lane has new work by the time it is made.
    leaveUnsavedWork();
    // The wait ends on either outcome, a second question or a finished set, and the next line
    // tells which one it was. Waiting for the set alone would run into the time limit if a
    // question came up.
    ASSERT_TRUE(pumpUntil([&] { return asked() || isUnsavedQubPath(loadout.sets.path(core::Lane::Snare)); }));
    EXPECT_FALSE(asked());
    // The path is read once for the call, so this mainly waits until no request is in flight.
    EXPECT_TRUE(comesToPlay(loadout.sets.path(core::Lane::Snare)));
}

TEST_F(Editor, ASetMadeOfDroppedRecordingsIsNotReplacedUnasked)
{
    const auto folder = threeRecordings("snare");
    drop({folder.getFullPathName()});
    ASSERT_TRUE(pumpUntil([this] { return isUnsavedQubPath(loadout.sets.path(core::Lane::Snare)); }));
    // The path is taken now, because it is needed to show that the lane still plays this set after
    // the cancelled load.
    const auto made = juce::File(loadout.sets.path(core::Lane::Snare));

    const auto asked = [this] { return shell.overlayHost.overlayKind() == ui::shell::OverlayKind::UnsavedLoad; };
    const auto next = setNamed("next");
    const auto loadNext = [&] {
        drop({next});
        pumpPending();
    };
    loadNext();
    ASSERT_TRUE(asked());
    press("CANCEL");
    ASSERT_TRUE(pumpUntil([&] { return !asked(); }));
    // Both the request and the path are checked: an unchanged path alone could mean that the load
    // has not landed yet.
    EXPECT_FALSE(loadout.sets.requests.isUserLoadInFlight(core::Lane::Snare));
    EXPECT_EQ(loadout.sets.path(core::Lane::Snare), made.getFullPathName().toStdString());

    // It has no file of its own, so it is saved under a new name into the library.
    loadNext();
    ASSERT_TRUE(asked());
    press("SAVE");
    auto* field =
        findVisible(*shell.overlayHost.card(), [](auto& c) { return dynamic_cast<juce::TextEditor*>(&c) != nullptr; });
    ASSERT_NE(field, nullptr);
    typeInto(dynamic_cast<juce::TextEditor&>(*field), "Dropped");
    ASSERT_TRUE(comesToPlay(next));
    const auto saved = lib::userQubsFolder().getChildFile("Dropped.qub");
    // Three dropped recordings give three samples, so the saved file holds the set made from the
    // drop and not the one that replaced it, which has one.
    EXPECT_EQ(sampleCount(saved), 3);

    // A set that has its own file is replaced without a question.
    drop({setNamed("after")});
    pumpPending();
    EXPECT_FALSE(asked());
}

TEST_F(Editor, ASetMadeOfDroppedRecordingsIsLetGoOnceSavedOrNot)
{
    const auto folder = threeRecordings("hit");
    // This is a reference into the retained state, so it shows the current drop sources in both
    // rounds.
    const auto& dropped = processor->context().retainedState.unsaved.dropSources[core::Lane::Snare];
    for (const std::string answer : {"DON'T SAVE", "SAVE"}) {
        drop({folder.getFullPathName()});
        // In the second round the lane starts from a set with its own file, so this wait cannot be
        // met by the set of the first round.
        ASSERT_TRUE(pumpUntil([this] { return isUnsavedQubPath(loadout.sets.path(core::Lane::Snare)); }));
        const auto made = juce::File(loadout.sets.path(core::Lane::Snare));
        // The name is the common part of hit 1 to hit 3, and the drum comes from the lane that
        // took the drop.
        const std::pair<std::string, std::string> nameAndDrum{"hit", "snare"};
        EXPECT_EQ(nameAndDrumOf(made), nameAndDrum) << answer;

        // The answers are 10 and 4 characters long, which gives two different set names. With one
        // shared name the second round could take the earlier load for its own.
        const auto next = setNamed("next " + std::to_string(answer.size()));
        drop({next});
        pumpPending();
        press(answer);
        if (answer == "SAVE")
            typeInto(
                dynamic_cast<juce::TextEditor&>(*findVisible(
                    *shell.overlayHost.card(), [](auto& c) { return dynamic_cast<juce::TextEditor*>(&c) != nullptr; })),
                "Kept");
        ASSERT_TRUE(comesToPlay(next)) << answer;
        // Both answers end the working copy: one discards it and the other has moved its content
        // into the library.
        EXPECT_FALSE(made.exists()) << answer;
        EXPECT_TRUE(dropped.empty()) << answer;
    }
    EXPECT_EQ(sampleCount(lib::userQubsFolder().getChildFile("Kept.qub")), 3);
}

TEST_F(Editor, RemembersOnlySizesThatTheUserCanHaveChosen)
{
    auto& settings = shell.viewState;
    EXPECT_FALSE(settings.containsKey("ui.window.w"));
    // For a width of 1500 a height of 935 is not remembered but 933 is, so the height has to fit
    // the width before a size counts as chosen.
    editor.setSize(1500, 935);
    EXPECT_FALSE(settings.containsKey("ui.window.w"));
    editor.setSize(1500, 933);
    // The scale is a percentage of the basic width: 1500 / 1480 = 1.0135, stored as 101.
    EXPECT_EQ(settings.getIntValue("ui.scale", 0), 101);

    editor.hostRoom().setHostRoom(1200, 600, true);
    // The room is narrower than the basic width, so the shell keeps its 1480 units and is scaled
    // down to fit.
    EXPECT_EQ(shell.getWidth(), 1480);
    editor.hostRoom().setHostRoom(3800, 700, true);
    // One scale serves both directions: 700 / 600 = 1.1667, and 3800 / 1.1667 = 3257. The spare
    // width goes to the layout instead of stretching it.
    EXPECT_EQ(shell.getLocalBounds(), juce::Rectangle(3257, 600));
    // The two sizes given by the host leave the remembered width at the user's 1500.
    EXPECT_EQ(settings.getIntValue("ui.window.w", 0), 1500);
}

TEST_F(Editor, ShowsTheLatencyInWholeMillisecondsWithHalvesRoundedUp)
{
    // The sample rate has to be set first, since the latency is given in samples and shown in
    // milliseconds.
    processor->prepareToPlay(48000.0, 512);
    // At 48000 Hz, 24 samples are 0.5 ms and show as 1, 120 are 2.5 ms and show as 3, and 23 are
    // 0.48 ms and show as 0. The middle case tells rounding up from rounding to even, which would
    // give 2.
    for (const auto& [samples, shown] : {std::pair{24, "Latency: 1ms"}, {120, "Latency: 3ms"}, {23, "Latency: 0ms"}}) {
        processor->setLatencySamples(samples);
        editor.timerCallback();
        EXPECT_EQ(shell.titleBar.latencyText().toStdString(), shown) << samples;
    }
}

TEST(EditorLife, MayEndWhileItsLoadsAreUnderWay)
{
    const auto processor = makeStandaloneInstance();
    const juce::StringArray hits{drums::writeWav(scratchPath("a.wav"), noise(3000, 1), 44100),
                                 drums::writeWav(scratchPath("b.wav"), noise(3000, 2), 44100)};
    for (int round = 0; round < 4; ++round) {
        // The editor ends with each round while the loads started below may still be running. The
        // processor is declared outside the loop and outlives it, so whatever a load reports back
        // must not depend on the editor.
        Brontal6AudioProcessorEditor editor(*processor, std::make_unique<ScriptedChoosers>());
        processor->standalone().standaloneLoadFile(juce::File(hits[0]));
        editor.filesDropped(hits, 0, 0);
        editor.filesDropped(juce::StringArray(hits[1]), 0, 0);
        editor.timerCallback();
    }
    // The last request of the last round decides: a single recording plays under its own path,
    // while the pair dropped before it would have become an unsaved set.
    EXPECT_TRUE(pumpUntil([&] { return processor->loadout().sets.path(core::Lane::Snare) == hits[1].toStdString(); }));
}

TEST(EditorLife, OpensWithTheNoticeOfASetThatTheRestoredStateCouldNotLoad)
{
    const auto set = drums::writeSet(scratchPath("gone.qub"), drums::makeSetOf({noise(3000)}));
    juce::MemoryBlock saved;
    {
        const auto earlier = makeStandaloneInstance();
        ASSERT_EQ(earlier->loadout().loader.loadQubNow(earlier->context().currentLane, set).error, "");
        earlier->getStateInformation(saved);
    }
    juce::File(set).deleteFile();
    // As a host restores a project: the state comes before the window opens.
    const auto processor = makeStandaloneInstance();
    processor->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));

    // No tick is run before the notice is looked for, so it has to be there as soon as the
    // constructor returns.
    Brontal6AudioProcessorEditor editor(*processor, std::make_unique<ScriptedChoosers>());
    const auto* shown =
        findVisible(editor, [](auto& c) { return dynamic_cast<ui::shell::EditorNotice6*>(&c) != nullptr; });
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getDescription().toStdString(),
              "That QUB could not be loaded because its file is missing. (Error 454)");
}

TEST(EditorLife, TheNextEditorOpensTheLibraryAsTheLastOneLeftIt)
{
    const auto processor = makeStandaloneInstance();
    const auto libraryOf = [](Brontal6AudioProcessorEditor& editor) -> ui::library::LibraryView& {
        return editor.context().shell.workspace.page<ui::shell::LibraryPage>(ui::shell::ViewId::Library)->libraryView;
    };
    for (const auto& [left, shownNext] : {std::pair{"browser", "browser"}, {"map", "map"}}) {
        {
            Brontal6AudioProcessorEditor first(*processor, std::make_unique<ScriptedChoosers>());
            libraryOf(first).matchModel.setMode(left);
        }
        Brontal6AudioProcessorEditor next(*processor, std::make_unique<ScriptedChoosers>());
        EXPECT_EQ(libraryOf(next).modeName(), shownNext) << left;
        auto& workspace = next.context().shell.workspace;
        // The sample pane on the edit page is expected to start in the same mode as the library
        // page.
        EXPECT_EQ(workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->samplePane()->matchModel.shared.mode,
                  shownNext);
    }

    // Without a community to show, the next editor starts on the map.
    processor->context().libraryViewModeText = "community";
    Brontal6AudioProcessorEditor next(*processor, std::make_unique<ScriptedChoosers>());
    EXPECT_EQ(libraryOf(next).modeName(), "map");
}

TEST(WebAddress, ReachesTheOpenerAsOneArgumentOrNotAtAll)
{
    const juce::File opener(scratchPath("opener")), record(scratchPath("opener.txt"));
    // The script appends each argument, followed by a bar, to a file named after itself, which is
    // the record. The plain line ending is passed because JUCE writes carriage returns by default,
    // and these would spoil the interpreter line.
    opener.replaceWithText("#!/bin/sh\nprintf '%s|' \"$@\" >>\"$0.txt\"\n", false, false, "\n");
    opener.setExecutePermission(true);

    // Three kinds are refused: a local file, an address without encryption, and a word that the
    // opener could read as an option.
    for (const auto refused : {"file:///etc/passwd", "http://example.org", "--help"})
        EXPECT_FALSE(ui::widgets::openWebAddress(refused, opener.getFullPathName())) << refused;
    ASSERT_TRUE(ui::widgets::openWebAddress("https://example.org/a b;$(id)", opener.getFullPathName()));
    ASSERT_TRUE(pumpUntil([&] { return record.getSize() > 0; }));
    // One bar at the end means one argument. Had a shell seen the address, the space would have
    // split it, the semicolon would have ended the command and the bracketed part would have been
    // run.
    EXPECT_EQ(record.loadFileAsString(), "https://example.org/a b;$(id)|");
}

TEST(EditorTexts, AreReadForErrorCodesAndOwnerTags)
{
    // Case, colons and leading zeros do not matter, so 0012 reads as 12. The number 1000 is passed
    // over in favour of the later 7, and 0 means that no code was found. In the last text the
    // search gives up before it reaches the 5.
    const std::pair<const char*, int> codes[] = {{"Load failed (Error: 42)", 42},
                                                 {"error #1000 then error 7", 7},
                                                 {"ERROR:: 0012", 12},
                                                 {"errors", 0},
                                                 {"error error error error error error error error error 5", 0}};
    for (const auto& [text, code] : codes)
        EXPECT_EQ(errorCodeInText(text), code) << text;

    EXPECT_EQ(unsavedOwnerTag("0123456789abcdef-12.qub"), "0123456789abcdef");
    // The four names break one rule each: upper-case digits in the tag, a letter in the number, no
    // number at all, and a tag that is too short and not hex.
    for (const auto name : {"0123456789ABCDEF-12.qub", "0123456789abcdef-1a.qub", "0123456789abcdef-.qub", "x-12.qub"})
        EXPECT_EQ(unsavedOwnerTag(name), "") << name;
}

} // namespace
} // namespace bt6::test
