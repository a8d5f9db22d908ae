/*
 * Drives the library's folder list through a live editor: adding, removing, relinking and browsing
 * folders, and how scans, imports and the maps react. The tests call the places service and read
 * back the text it shows, one row per folder and a note that is empty after an accepted change.
 * Notes and stored settings are read straight after a call, whereas scan and import results arrive
 * later, so those tests poll with pumpUntil. The folders lie in the test's scratch area, apart
 * from the library's default one.
 */
#include "drums/Sets.h"
#include "library/folders/LibraryFolders.h"
#include "library/importing/ImportRunner.h"
#include "ui/editor/EditorRig.h"

namespace bt6::test {
namespace {

class LibraryPlacesTest : public EditorRig {
protected:
    // Bound when the fixture is built; the base class is constructed first, so its editor exists
    // by then.
    ui::editor::LibraryPlaces& places = editor.libraryServices().places;

    // Makes the folder on disk, parents included, before handing it back, so a nested name such as
    // "Drums/Kicks" works in one call.
    juce::File folder(const std::string& name) const
    {
        const auto made = juce::File(scratchPath(name));
        made.createDirectory();
        return made;
    }

    // Flattens each row into one string, so a single comparison covers name, status and the
    // missing flag. The default folder takes row 0, which is why a test that adds one folder looks
    // for it at index 1.
    std::vector<std::string> rows() const
    {
        std::vector<std::string> shown;
        for (const auto& row : places.libraryLocationsView().rows)
            shown.push_back((row.name + " | " + row.status + (row.missing ? " | missing" : "")).toStdString());
        return shown;
    }

    std::string note() const { return places.libraryLocationsView().note.toStdString(); }
};

TEST_F(LibraryPlacesTest, RefusesFoldersThatOverlapAndNamesTheOneInTheWay)
{
    const auto drums = folder("Drums"), kicks = folder("Drums/Kicks"), drums2 = folder("Drums2");
    // The inner folder goes in first, so that adding the outer one meets the "holds" refusal. Once
    // Kicks is taken out and Drums is in, the same pair in the other order gives the "inside"
    // refusal.
    places.addLibraryLocation(kicks);
    EXPECT_EQ(note(), "");

    places.addLibraryLocation(drums);
    EXPECT_EQ(note(), "That folder holds Kicks, which is already in your sample library.");
    places.removeLibraryLocation(kicks.getFullPathName().toStdString());
    places.addLibraryLocation(drums);
    places.addLibraryLocation(kicks);
    EXPECT_EQ(note(), "That folder is inside Drums, which is already in your sample library.");
    // Drums2 starts with the same letters as Drums but is its sibling. Comparing the paths as bare
    // text prefixes would refuse it. The empty note also shows that the last refusal's text is
    // cleared.
    places.addLibraryLocation(drums2);
    EXPECT_EQ(note(), "");
    places.addLibraryLocation(lib::defaultQubFolder());
    EXPECT_EQ(note(), "That folder is already in your sample library.");
    places.removeLibraryLocation(lib::defaultQubFolder().getFullPathName().toStdString());
    EXPECT_EQ(note(), "The first folder stays in your sample library.");

    // The stored list keeps the accepted folders in the order they were added. The default folder
    // counts as part of the library but is not among the extras.
    const auto stored = shell.viewState.libraryLocations().extraFolders;
    EXPECT_EQ(stored, std::vector({drums.getFullPathName().toStdString(), drums2.getFullPathName().toStdString()}));
}

TEST_F(LibraryPlacesTest, AMissingFolderIsNotFoundUntilItIsRelinked)
{
    const auto moved = folder("Old"), now = folder("New");
    places.addLibraryLocation(moved);
    ASSERT_TRUE(moved.deleteRecursively());
    editor.libraryServices().link.client().requestFolderScan(moved.getFullPathName().toStdString());
    // The size is checked first, because rows()[1] would read past the end if the missing folder
    // had dropped out of the list.
    ASSERT_TRUE(pumpUntil([&] { return rows().size() == 2 && rows()[1] == "Old | Not found | missing"; }))
        << rows().back();

    // Relinking to a folder that is still gone is refused and leaves the entry under its old path,
    // so the next call can name it by that path again.
    places.relocateLibraryLocation(moved.getFullPathName().toStdString(), moved);
    EXPECT_EQ(note(), "Brontal can't read that folder.");
    places.relocateLibraryLocation(moved.getFullPathName().toStdString(), now);
    EXPECT_EQ(note(), "");
    ASSERT_TRUE(pumpUntil([&] { return rows().size() == 2 && rows()[1] == "New | No QUBs"; }));
    EXPECT_EQ(editor.libraryServices().places.buildLibraryPlaces().back().path, now.getFullPathName());
}

TEST_F(LibraryPlacesTest, AFolderMovedAwayIsNotFoundBeforeTheNextScan)
{
    const auto kept = folder("Kept");
    drums::writeSet(kept.getChildFile("Snare.qub").getFullPathName().toStdString(), drums::makeSetOf({noise(3000)}));
    places.addLibraryLocation(kept);
    // Waits until the scan has counted the set, so that the change of the row below comes from the
    // move alone.
    ASSERT_TRUE(pumpUntil([&] { return rows().size() == 2 && rows()[1] == "Kept | 1 QUB"; })) << rows().back();

    ASSERT_TRUE(kept.moveFileTo(juce::File(scratchPath("Elsewhere"))));
    // Read straight after the move with no wait for a scan, so the row has to reflect the disk as
    // it is now.
    EXPECT_EQ(rows()[1], "Kept | Not found | missing");
    EXPECT_FALSE(places.buildLibraryPlaces().back().showInPlaces) << "Places hides it";
}

TEST_F(LibraryPlacesTest, TheBrowseFolderIsStoredOnlyWhenItExists)
{
    // The library page's browser starts in the library's main folder.
    EXPECT_EQ(shell.viewState.browsePath(), lib::defaultQubFolder().getFullPathName().toStdString());
    // The pane shows where a lane's set lies: no set of the scout's is to take the browser elsewhere meanwhile.
    keepScoutOff(core::Lane::Snare);
    // Taken after the scout is off, as the value that a refused path must leave in place.
    const auto shown = shell.viewState.browsePath();
    const auto here = folder("Browse");
    EXPECT_FALSE(places.setBrowsePath(here.getChildFile("gone").getFullPathName().toStdString(), false));
    EXPECT_EQ(shell.viewState.browsePath(), shown);
    EXPECT_TRUE(places.setBrowsePath(here.getFullPathName().toStdString(), true));
    EXPECT_EQ(shell.viewState.browsePath(), here.getFullPathName().toStdString());
    // The path is stored at once, but the listing is ready later; the folder is compared only
    // then.
    ASSERT_TRUE(pumpUntil([&] { return editor.libraryServices().link.client().browseState().ready; }));
    EXPECT_EQ(editor.libraryServices().link.client().browseState().folder, here.getFullPathName().toStdString());
}

} // namespace
} // namespace bt6::test

namespace bt6::test {
namespace {

TEST_F(LibraryPlacesTest, ImportsGoToTheStandInWhileTheDefaultFolderIsMissing)
{
    auto& library = editor.libraryServices();
    const auto standIn = folder("Stand-in"), source = folder("Hits");
    drums::writeWav(source.getChildFile("snare 1.wav").getFullPathName().toStdString(), noise(3000), 44100);
    // Takes away the place where imports go, so that the first attempt must end in a notice
    // instead of a set.
    ASSERT_TRUE(lib::defaultQubFolder().deleteRecursively());

    library.import.importChosen({source});
    EXPECT_TRUE(awaitNotice().starts_with("Cannot import samples: Your Qub Files folder is missing."));
    press("OK");

    // Changes a copy of the whole record and stores it back, so the other location settings stay
    // as they were.
    auto locations = shell.viewState.libraryLocations();
    locations.fallbackPath = standIn.getFullPathName().toStdString();
    shell.viewState.setLibraryLocations(locations);
    library.import.importChosen({source});
    // The editor takes the outcome; what it wrote is in the stand-in's own folder.
    const auto userQubs = standIn.getChildFile("User Qubs");
    ASSERT_TRUE(pumpUntil([&] {
        editor.timerCallback();
        // An idle runner alone proves little, as it is idle before it starts too; a file in the
        // folder shows that the import ran.
        return !library.link.importRunner().state().active && userQubs.getNumberOfChildFiles(juce::File::findFiles) > 0;
    }));
    EXPECT_EQ(userQubs.getNumberOfChildFiles(juce::File::findFiles, "*.qub"), 1);
    EXPECT_EQ(lib::libraryRootFolder(), standIn);
}

TEST_F(LibraryPlacesTest, AnotherLibraryResetsTheMapsButANewScanOfTheSameOneDoesNot)
{
    auto& library = editor.libraryServices();
    int resets = 0;
    library.onMapViewReset = [&] { ++resets; };
    const auto tick = [&] {
        processor->timerCallback();
        editor.timerCallback();
    };
    // Lets the scan at start settle first. Resets that belong to it are then dropped from the
    // count.
    ASSERT_TRUE(pumpUntil([&] {
        tick();
        return !library.link.client().isBusy();
    }));
    resets = 0;

    const auto more = folder("More");
    places.addLibraryLocation(more);
    ASSERT_TRUE(pumpUntil([&] {
        tick();
        return resets == 1 && !library.link.client().isBusy();
    }));
    // The generation tells a new snapshot from the old one; waiting for the index to be idle could
    // succeed before the scan begins.
    const auto before = library.link.client().snapshot().generation;
    drums::writeSet(more.getChildFile("new.qub").getFullPathName().toStdString(), drums::makeSetOf({noise(3000)}));
    library.link.client().requestFolderScan(more.getFullPathName().toStdString());
    ASSERT_TRUE(pumpUntil([&] {
        tick();
        return library.link.client().snapshot().generation != before && !library.link.client().isBusy();
    }));
    // One more tick after the scan, so that a reset which came late would still be counted.
    tick();
    EXPECT_EQ(resets, 1);
}

} // namespace
} // namespace bt6::test
