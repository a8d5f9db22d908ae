/*
 * Exercises the sample library inside a standalone editor, from the first scan of a folder to a
 * set that plays. Folders feed the index, the index feeds the page's lists and the rankings, and a
 * loaded recording decides the order of the sets; imports write new sets that a further scan picks
 * up. This work finishes later than the call that starts it, so the tests run the processor's and
 * the editor's timers by hand until a condition holds, and read index snapshots after that.
 * Several tests need the Hydrogen drum kits installed on the machine.
 */
#include "core/log/Log.h"
#include "import/AudioFileReader.h"
#include "library/folders/LibraryFolders.h"
#include "library/importing/ImportRunner.h"
#include "library/measure/MeasurementPass.h"
#include "library/measure/SampleAudio.h"
#include "support/EngineRig.h"
#include "support/Results.h"
#include "ui/edit/samples/SamplePane.h"
#include "ui/editor/StandaloneRig.h"
#include "ui/library/model/ListPreview.h"
#include "ui/shell/pages/EditPage.h"
#include "ui/shell/pages/LibraryPage.h"

#include <filesystem>
#include <set>

namespace bt6::test {
namespace {

using namespace ui::editor;

// Ends in a slash because the tests append a kit's name directly. They copy or read from here and
// write to scratch folders instead.
const std::string drumkits = "/usr/share/hydrogen/data/drumkits/";

// The references below lead into the rig's one editor and are bound when the fixture is built, so
// they are valid for as long as that editor lives.
class LibraryServicesTest : public StandaloneRig {
protected:
    /// The names in the page's list of the lane, first to last.
    std::vector<std::string> listed(int lane) const
    {
        std::vector<std::string> names;
        for (const auto& entry : page.laneList(lane))
            names.push_back(juce::File(entry.path).getFileName().toStdString());
        return names;
    }

    LibraryServices& library = editor.libraryServices();
    // Taken from the member above, so it has to stay declared after it: members are initialised in
    // the order of their declaration.
    core::LibraryIndexHub::Client& index = library.link.client();
    /// The library page's list of sets.
    ui::library::LibraryViewModel& page =
        shell.workspace.page<ui::shell::LibraryPage>(ui::shell::ViewId::Library)->libraryView.matchModel;

    /// Ticks as the editor's timer does, until `done` holds.
    bool tickUntil(const std::function<bool()>& done)
    {
        // Both timers run before the condition is asked, so it may depend on state that either of
        // them moves along. The result is false if the wait runs out.
        return pumpUntil([&] {
            processor->timerCallback();
            editor.timerCallback();
            return done();
        });
    }

    // Ready alone is not enough: an index that has finished one scan can be busy with the next,
    // for example after a folder was added.
    bool scanned()
    {
        return tickUntil([&] { return index.isReady() && !index.isBusy(); });
    }

    // Keeps bare file names without folders, so two sets of the same name in different folders
    // would count as one.
    std::set<std::string> indexedNames()
    {
        std::set<std::string> names;
        for (const auto& record : index.snapshot().records())
            names.insert(juce::File(record.path).getFileName().toStdString());
        return names;
    }

    std::vector<std::string> settingsRows()
    {
        std::vector<std::string> rows;
        for (const auto& row : shell.libraryLocations().rows)
            rows.push_back((row.name + " | " + row.status + (row.fixed ? " | fixed" : "")).toStdString());
        return rows;
    }

    // Adds a folder the way a user does, by asking for the chooser and answering it. It suits
    // folders that will be refused too, as the outcome is left to the caller. A failed ASSERT here
    // leaves this helper only, and the test itself goes on.
    void addLocation(const juce::File& folder)
    {
        shell.addLibraryLocation();
        ASSERT_TRUE(choosers.request);
        EXPECT_EQ(choosers.request->kind, ui::widgets::FileRequest::Kind::OpenFolder);
        choosers.answer({folder});
    }
};

TEST_F(LibraryServicesTest, AtFirstStartTheStarterSetsAreIndexedAndTheEmptyLaneGetsItsOwn)
{
    ASSERT_TRUE(scanned());
    const std::set<std::string> starters{"Starter Kick.qub", "Starter Snare.qub", "Starter Hi-Hat.qub",
                                         "Starter Toms.qub", "Starter Ride.qub",  "Starter Crash.qub"};
    EXPECT_EQ(indexedNames(), starters);
    for (const auto& record : index.snapshot().records())
        EXPECT_TRUE(record.hasFeatures) << record.path;

    // A finished scan does not yet mean filled lists: the feeds take the snapshot over on later
    // ticks.
    ASSERT_TRUE(tickUntil([&] { return library.feeds.primed() && listed(core::Lane::Kick).size() == 1; }));
    EXPECT_EQ(listed(core::Lane::Kick), std::vector<std::string>{"Starter Kick.qub"});
    EXPECT_EQ(listed(core::Lane::Toms), std::vector<std::string>{"Starter Toms.qub"});
    EXPECT_EQ(listed(core::Lane::Ride).size(), 2u);

    const int lane = processor->context().currentLane;
    // Waits for the path and for an empty request queue, so that a load meant for another lane
    // would have shown itself before the loop below looks.
    ASSERT_TRUE(tickUntil([&] { return !loadout.sets.path(lane).empty() && !loadout.sets.requests.isAnyInFlight(); }));
    EXPECT_EQ(lib::drumTypeOfLane(lane), index.snapshot().find(loadout.sets.path(lane))->drumType);
    for (int other = 0; other < core::laneCount; ++other)
        EXPECT_TRUE(other == lane || loadout.sets.path(other).empty()) << other;

    // Every lane of the kit gets a set of its own class, and no file twice.
    setMode(params::InputMode::Kit);
    ASSERT_TRUE(tickUntil([&] {
        for (int each = 0; each < core::laneCount; ++each)
            if (loadout.sets.path(each).empty())
                return false;
        return !loadout.sets.requests.isAnyInFlight();
    }));
    std::set<std::string> loaded;
    for (int each = 0; each < core::laneCount; ++each) {
        loaded.insert(juce::File(loadout.sets.path(each)).getFileName().toStdString());
        EXPECT_EQ(index.snapshot().find(loadout.sets.path(each))->drumType, lib::drumTypeOfLane(each)) << each;
    }
    // The names are collected in a set, where a file on two lanes counts once. Equality therefore
    // means that each of the six starters was loaded somewhere.
    EXPECT_EQ(loaded, starters);
}

TEST_F(LibraryServicesTest, ASetThatTheUserLoadedIsNeverReplaced)
{
    const auto mine = drums::writeSet(scratchPath("mine.qub"), drums::makeSetOf({noise(3000)}));
    // The set is dropped before the scan is awaited, so the lane is already taken when the library
    // has starters to offer.
    drop({mine});
    ASSERT_TRUE(comesToPlay(mine));
    ASSERT_TRUE(scanned());
    // Gives the automatic loading several chances to act after the scan. The request check matters
    // as well, since a replacement still on its way would not show in the lane's path yet.
    for (int tick = 0; tick < 12; ++tick)
        editor.timerCallback();
    EXPECT_FALSE(loadout.sets.requests.isAnyInFlight());
    EXPECT_EQ(loadout.sets.path(core::Lane::Snare), mine);
}

TEST_F(LibraryServicesTest, AfterASnareRecordingIsLoadedTheSetMadeFromThatSnareRanksFirst)
{
    const auto folder = juce::File(scratchPath("Snares"));
    folder.createDirectory();
    // Real snare samples from another kit act as rivals that the wanted set has to outrank.
    for (const auto& entry : std::filesystem::directory_iterator(drumkits + "ColomboAcousticDrumkit"))
        if (entry.path().filename().string().starts_with("snare"))
            std::filesystem::copy(
                entry, folder.getChildFile(entry.path().filename().string()).getFullPathName().toStdString());

    std::vector<std::vector<float>> takes;
    // A directory iterator promises no order, so the entries pass through a sorted set. That makes
    // the last take, which the recording below is built from, the same file on each run.
    for (const auto& entry :
         std::set<std::filesystem::path>{std::filesystem::directory_iterator(drumkits + "BJA_Pacific"), {}}) {
        if (entry.filename().string().starts_with("SN4_")) {
            const auto audio = valueOf(core::readAudioFile(entry));
            takes.push_back(lib::decodeToMono(audio.bytes, audio.bitsPerSample, audio.channels));
        }
    }
    const auto wanted = drums::writeSet(folder.getChildFile("Wanted Snare.qub").getFullPathName().toStdString(),
                                        drums::makeSetOf(takes));
    // Puts the measurements and the snare class into the file before its folder is added, so the
    // set is complete when the scan first meets it.
    ASSERT_EQ(outcomeOf(lib::rewriteWithMeasurements(wanted, lib::DrumType::Snare)), "ok");
    addLocation(folder);
    ASSERT_TRUE(scanned());
    ASSERT_NE(index.snapshot().find(wanted), nullptr);

    shell.laneSelection.select(core::Lane::Snare);
    // The last take, which is also in the wanted set, is repeated at frames 10000, 35000 and 60000
    // of 90000. At 44100 Hz that is about 0.23, 0.79 and 1.36 seconds into a recording of two
    // seconds.
    load(writeRecording(scratchPath("take.wav"), trackOf(takes.back(), {10000, 35000, 60000}, 90000), 44100, 1));
    // Gives the path of the best snare set, or an empty string while there is no ranking, no
    // reference or no entry. The wait below takes the empty string to mean "not yet".
    const auto first = [&] {
        const auto ranking = library.matching.matchTarget();
        return ranking && ranking->reference && !ranking->lanes[core::Lane::Snare]->entries.empty()
                   ? ranking->lanes[core::Lane::Snare]->entries.front().sound.path
                   : std::string();
    };
    ASSERT_TRUE(tickUntil([&] { return !first().empty(); }));
    EXPECT_EQ(first(), wanted);
    // The page's list follows: ranked rows first, the best at the top.
    ASSERT_TRUE(tickUntil([&] {
        return !page.laneList(core::Lane::Snare).empty() && page.laneList(core::Lane::Snare).front().matchPercent >= 0;
    }));
    EXPECT_EQ(listed(core::Lane::Snare).front(), "Wanted Snare.qub");
    // The other two views of the ranking, the result and the lane's own match, become ready on
    // their own ticks, so each gets its own wait before the same winner is expected.
    ASSERT_TRUE(tickUntil([&] { return library.matching.matchReady() && library.matching.matchResult()->reference; }));
    EXPECT_EQ(library.matching.matchResult()->lanes[core::Lane::Snare]->entries.front().sound.path, wanted);
    ASSERT_TRUE(tickUntil([&] {
        const auto match = library.matching.laneMatch(core::Lane::Snare).ranking;
        // The order of the conditions matters: the ranking is looked into only once the lane's
        // match is known to be current.
        return library.matching.isLaneMatchCurrent(core::Lane::Snare) && !match->entries.empty() &&
               match->entries.front().matchPercent >= 0;
    }));
    EXPECT_EQ(library.matching.laneMatch(core::Lane::Snare).ranking->entries.front().sound.path, wanted);
    EXPECT_EQ(page.rankPrompt(), "") << "the loaded recording ranked the list, so nothing asks to play the snare";
}

TEST_F(LibraryServicesTest, ARecordingMovedToAnotherDrumIsRankedAndMarkedAsTheDrumItIsOnNow)
{
    ASSERT_TRUE(scanned());
    // The recording holds a kick but is loaded while the snare lane is chosen. The first marker
    // must say SNARE, because the label follows the lane and not the sound.
    shell.laneSelection.select(core::Lane::Snare);
    load(writeRecording(scratchPath("kick take.wav"), trackOf(pitchedKick(44100), {10000, 35000, 60000}, 90000), 44100,
                        1));
    // The edit page's sample pane has a view model of its own, apart from the library page's, so
    // the marker has to be right in both.
    ui::library::LibraryViewModel& pane =
        shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->samplePane()->matchModel;
    // Every ranking of the recording, the lists' and the maps', as made on the lane, and the markers that name it.
    const auto rankedOn = [&](int lane) {
        // Everything is asked within one tick, so a state where the lists have moved to the new
        // lane and the maps have not does not pass. The marker text knows two lanes: any lane but
        // the kick is taken for the snare.
        const auto ranking = library.matching.matchTarget();
        const auto focus = library.matching.matchResult();
        const auto marker = "RECORDED " + std::string(lane == core::Lane::Kick ? "KICK" : "SNARE");
        return ranking && ranking->reference && ranking->lane == lane && focus && focus->reference &&
               focus->lane == lane && page.feed.rankFlag && page.feed.rankLane == lane &&
               page.recordedLabel() == marker && pane.recordedLabel() == marker;
    };
    ASSERT_TRUE(tickUntil([&] { return rankedOn(core::Lane::Snare); }));
    ASSERT_EQ(page.rankPrompt(), "");

    // The user picks a category and clicks its first set; the one drum on the input, its take with it, now plays that
    // lane.
    const auto chooseFirstSetOf = [&](int lane) {
        page.setMapGroup(ui::library::mapGroupOf(lane));
        ASSERT_TRUE(tickUntil([&] { return !page.visibleRows().empty(); }));
        const int row = page.visibleRows().front();
        // A visible row is an index into the unfiltered entries: if the filter leaves rows 4 and
        // 7, the first one shown is entries[4]. The path is copied before the click, since the
        // click may change the lists.
        const auto set = page.current.entries.at(static_cast<std::size_t>(row)).path;
        page.activateRow(row, static_cast<std::uint8_t>(ui::library::logic::ListPreviewGesture::Click));
        ASSERT_TRUE(comesToPlay(set, lane));
    };
    chooseFirstSetOf(core::Lane::Kick);
    ASSERT_TRUE(tickUntil([&] {
        return processor->context().currentLane == core::Lane::Kick && page.shared.lane == core::Lane::Kick &&
               library.feeds.primed() && rankedOn(core::Lane::Kick);
    })) << page.recordedLabel();
    // The front row of the kick list has a percent of zero or more, which means the list was
    // ranked for this lane and not just filled.
    EXPECT_GE(page.laneList(core::Lane::Kick).front().matchPercent, 0);
    EXPECT_EQ(page.rankPrompt(), "") << "the list is ranked by the recorded kick, so nothing asks to play it";

    // Moved back, it is the snare's again.
    chooseFirstSetOf(core::Lane::Snare);
    EXPECT_TRUE(tickUntil([&] {
        return processor->context().currentLane == core::Lane::Snare && rankedOn(core::Lane::Snare);
    })) << page.recordedLabel();
}

TEST_F(LibraryServicesTest, AnAddedLocationIsListedAndAFolderOfRealSamplesBecomesUsableSets)
{
    ASSERT_TRUE(scanned());
    EXPECT_EQ(settingsRows(), std::vector<std::string>({"Qub Files | 6 QUBs | fixed"}));

    const auto kit = juce::File(scratchPath("Millo"));
    // Works on a copy in a scratch folder, whose name also becomes the name of the row.
    ASSERT_TRUE(juce::File(drumkits + "Millo-Drums_v.1").copyDirectoryTo(kit));
    shell.openSettings();
    press("Add a sample library location");
    ASSERT_TRUE(choosers.request);
    EXPECT_EQ(choosers.request->title, "Choose a folder to add to your sample library");
    choosers.answer({kit});
    ASSERT_TRUE(scanned());
    // Lets the settings page handle its pending messages, so that the button for the new row
    // exists before it is looked up.
    pumpPending();
    EXPECT_NE(findControl(editor, "Remove Millo"), nullptr);
    EXPECT_EQ(settingsRows(), std::vector<std::string>({"Qub Files | 6 QUBs | fixed", "Millo | 17 samples"}));
    // Both refusals are told in the note: first a folder that does not exist, then one that is
    // already listed.
    addLocation(kit.getChildFile("nowhere"));
    EXPECT_EQ(shell.libraryLocations().note, "Brontal can't read that folder.");
    addLocation(kit);
    EXPECT_EQ(shell.libraryLocations().note, "That folder is already in your sample library.");

    library.import.importSamples();
    ASSERT_TRUE(choosers.request);
    EXPECT_EQ(choosers.request->kind, ui::widgets::FileRequest::Kind::OpenFilesOrFolders);
    choosers.answer({kit});
    const auto& banner =
        shell.workspace.page<ui::shell::LibraryPage>(ui::shell::ViewId::Library)->libraryView.importBanner;
    EXPECT_TRUE(banner.getContent().visible);
    // Starts from the runner's state, because a quick import could end before a tick finds the
    // banner with some progress on it.
    bool sawProgress = library.link.importRunner().state().active;
    // Asked for right after the first import began, with no ticks between, so the runner is still
    // at work and has to turn this one away.
    library.import.importChosen({kit});
    EXPECT_TRUE(awaitNotice().starts_with("Cannot import samples: An import is already running."));
    EXPECT_EQ(errorCodeInText(notice()), 416);
    press("OK");

    // The editor takes the outcome as it shows the progress; the banner goes once the sets are written.
    ASSERT_TRUE(tickUntil([&] {
        // Remembers progress once it was seen. The banner is gone at the end, so asking for
        // progress and for its absence in the same tick would not succeed.
        sawProgress = sawProgress || (banner.getContent().visible && banner.getContent().progress > 0.0f);
        return sawProgress && !banner.isVisible() && !library.link.importRunner().state().active;
    }));
    EXPECT_TRUE(sawProgress);
    ASSERT_TRUE(scanned());
    std::vector<std::string> writtenSets;
    // The index also holds the starters and the kit's own samples; the folder tells which records
    // the import wrote.
    for (const auto& record : index.snapshot().records())
        if (juce::File(record.path).isAChildOf(lib::userQubsFolder()))
            writtenSets.push_back(record.path);
    EXPECT_GE(writtenSets.size(), 10u);

    for (const auto& path : writtenSets) {
        ASSERT_TRUE(juce::File(path).isAChildOf(lib::userQubsFolder())) << path;
        const auto* record = index.snapshot().find(path);
        ASSERT_NE(record, nullptr) << path;
        // The kit's silent placeholder has nothing to measure.
        EXPECT_EQ(record->hasFeatures, !path.ends_with("emptySample.qub")) << path;
    }
    const auto made = writtenSets.front();
    shell.laneSelection.select(core::Lane::Kick);
    // The first written set goes onto the kick lane whatever drum it holds; what counts is that an
    // imported file loads and plays.
    editor.context().laneLoading.load({core::Lane::Kick, made});
    EXPECT_TRUE(comesToPlay(made, core::Lane::Kick));
}

TEST_F(LibraryServicesTest, ImportedRoomRecordingsPlayWithTheDirectTakesThatTheirNamesGive)
{
    ASSERT_TRUE(scanned());
    const juce::File folder(scratchPath("My snare"));
    ASSERT_TRUE(folder.createDirectory());
    const juce::File close(drumkits + "GMRockKit"), room(drumkits + "The Black Pearl 1.0");
    // Builds a folder where file names alone carry the pairing: three close recordings become
    // "Snare 1" to "Snare 3", and four from another kit become "Snare Room 1" to "Snare Room 4".
    // The fourth room recording has no close partner.
    const std::pair<juce::File, const char*> files[] = {
        {close.getChildFile("Snare-Soft.wav"), "Snare 1"},        {close.getChildFile("Snare-Med.wav"), "Snare 2"},
        {close.getChildFile("Snare-Hard.wav"), "Snare 3"},        {room.getChildFile("PearlSnare-Soft.wav"), "Snare Room 1"},
        {room.getChildFile("PearlSnare-Med.wav"), "Snare Room 2"}, {room.getChildFile("PearlSnare-Hard.wav"), "Snare Room 3"},
        {room.getChildFile("PearlSnare-Hardest.wav"), "Snare Room 4"}};
    for (const auto& [source, name] : files)
        ASSERT_TRUE(source.copyFileTo(folder.getChildFile(juce::String(name) + ".wav"))) << name;

    // Names known before the import, so that the new set can be told from the rest by what was not
    // there.
    const std::set<std::string> before = indexedNames();
    library.import.importSamples();
    ASSERT_TRUE(choosers.request);
    choosers.answer({folder});
    ASSERT_TRUE(tickUntil([&] { return !library.link.importRunner().state().active; }));
    ASSERT_TRUE(scanned());
    std::vector<std::string> made;
    for (const auto& record : index.snapshot().records())
        if (!before.contains(juce::File(record.path).getFileName().toStdString()))
            made.push_back(record.path);
    // The seven files must end up in one set. The later check reads made.front(), so the test
    // stops here if there is none.
    ASSERT_EQ(made.size(), 1u) << testing::PrintToString(made);

    // A Python script inspects the written file itself. Each argument names a room recording and
    // the direct one it should be paired with, and --alone names the one without a partner. An
    // exit status of 0 means that it agrees.
    const std::string command = "/usr/bin/python3 '" + sourcePath("tests/library/importing/verify_rooms.py") + "' '" +
                                made.front() +
                                "' 'Snare Room 1=Snare 1' 'Snare Room 2=Snare 2' 'Snare Room 3=Snare 3' "
                                "--alone 'Snare Room 4'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_NE(log::recentText().find("'Snare Room 4' stays without a direct sample: no direct sample's name fits"),
              std::string::npos);
}

} // namespace
} // namespace bt6::test

namespace bt6::test {
namespace {

TEST(LibraryServicesClosing, AnEditorClosesCleanlyWhileItsLibraryIsBusy)
{
    const auto processor = makeStandaloneInstance();
    // The rounds share one processor, so an editor that left something behind in it would disturb
    // the next one.
    for (int round = 0; round < 3; ++round) {
        // A folder the index has not seen yet, so that each editor goes while the scan runs.
        const auto kit = juce::File(scratchPath("Pacific " + std::to_string(round)));
        ASSERT_TRUE(juce::File(drumkits + "BJA_Pacific").copyDirectoryTo(kit));
        auto editor = std::make_unique<Brontal6AudioProcessorEditor>(*processor, std::make_unique<ScriptedChoosers>());
        auto& library = editor->libraryServices();
        library.places.addLibraryLocation(kit);
        library.import.importChosen({kit});
        // A few ticks get the scan and the import under way without giving them the time to
        // finish.
        for (int tick = 0; tick < 3; ++tick) {
            processor->timerCallback();
            editor->timerCallback();
            pumpPending();
        }
        // Without work in progress, closing the editor here would prove nothing.
        EXPECT_TRUE(library.link.client().isBusy()) << round;
        // The step under test: the editor goes while its work is running. The library reference
        // points into it and must not be used after this.
        editor.reset();
    }
    // The runner belongs to the process and outlives the editors; it is not to write into the next test's home.
    processor->importRunner().stop();
    // Stopping is a request, and the runner may need a moment to come to rest, so the test waits
    // for that before it ends.
    EXPECT_TRUE(pumpUntil([&] { return !processor->importRunner().state().active; }));
}

} // namespace
} // namespace bt6::test
