#include "library/folders/LibraryFolders.h"
#include "ui/editor/EditorRig.h"

namespace bt6::test {
namespace {

class LibraryPlacesTest : public EditorRig {
protected:
    ui::editor::LibraryPlaces& places = editor.libraryServices().places;

    juce::File folder(const std::string& name) const
    {
        const auto made = juce::File(scratchPath(name));
        made.createDirectory();
        return made;
    }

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
    places.addLibraryLocation(kicks);
    EXPECT_EQ(note(), "");

    places.addLibraryLocation(drums);
    EXPECT_EQ(note(), "That folder holds Kicks, which is already in your sample library.");
    places.removeLibraryLocation(kicks.getFullPathName().toStdString());
    places.addLibraryLocation(drums);
    places.addLibraryLocation(kicks);
    EXPECT_EQ(note(), "That folder is inside Drums, which is already in your sample library.");
    places.addLibraryLocation(drums2);
    EXPECT_EQ(note(), "");
    places.addLibraryLocation(lib::defaultQubFolder());
    EXPECT_EQ(note(), "That folder is already in your sample library.");
    places.removeLibraryLocation(lib::defaultQubFolder().getFullPathName().toStdString());
    EXPECT_EQ(note(), "The first folder stays in your sample library.");

    const auto stored = shell.viewState.libraryLocations().extraFolders;
    EXPECT_EQ(stored, std::vector({drums.getFullPathName().toStdString(), drums2.getFullPathName().toStdString()}));
}

TEST_F(LibraryPlacesTest, AMissingFolderIsNotFoundUntilItIsRelinked)
{
    const auto moved = folder("Old"), now = folder("New");
    places.addLibraryLocation(moved);
    ASSERT_TRUE(moved.deleteRecursively());
    editor.libraryServices().link.client().requestFolderScan(moved.getFullPathName().toStdString());
    ASSERT_TRUE(pumpUntil([&] { return rows().size() == 2 && rows()[1] == "Old | Not found | missing"; }));

    places.relocateLibraryLocation(moved.getFullPathName().toStdString(), moved);
    EXPECT_EQ(note(), "Brontal can't read that folder.");
    places.relocateLibraryLocation(moved.getFullPathName().toStdString(), now);
    EXPECT_EQ(note(), "");
    ASSERT_TRUE(pumpUntil([&] { return rows().size() == 2 && rows()[1] == "New | No QUBs"; }));
    EXPECT_EQ(editor.libraryServices().places.buildLibraryPlaces().back().path, now.getFullPathName().toStdString());
}

TEST_F(LibraryPlacesTest, TheBrowseFolderIsStoredOnlyWhenItExists)
{
    const auto here = folder("Browse");
    EXPECT_FALSE(places.setBrowsePath(here.getChildFile("gone").getFullPathName().toStdString(), false));
    EXPECT_EQ(shell.viewState.browsePath(), "");
    EXPECT_TRUE(places.setBrowsePath(here.getFullPathName().toStdString(), true));
    EXPECT_EQ(shell.viewState.browsePath(), here.getFullPathName().toStdString());
}

} // namespace
} // namespace bt6::test
