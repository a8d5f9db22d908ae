/*
 * Checks where a set may be saved and under what name. The path functions compare text, while the
 * naming functions look into real scratch folders to find names already in use. Folders given as
 * plain text, such as /library, are not created here.
 */
#include "support/PrivateHome.h"
#include "support/sets/SetImage.h"
#include "ui/qubedit/logic/SaveLocations.h"

#include <gmock/gmock.h>

#include <filesystem>

using namespace bt6;
using namespace bt6::test;
using namespace bt6::ui::qubedit::logic;
namespace stdfs = std::filesystem;

namespace {

// Fills a scratch folder with files of one byte; just their names matter to the tests.
std::string folderWith(std::initializer_list<const char*> names)
{
    const std::string folder = stdfs::path(scratchPath("lib/x")).parent_path().string();
    for (const char* name : names)
        writeFile(folder + "/" + name, fmt::Bytes{1});
    return folder;
}

} // namespace

TEST(SaveLocations, PathsCompareByTheirNormalisedText)
{
    // Dots, doubled slashes and a closing slash do not count. An empty path equals nothing, not
    // even another empty one.
    EXPECT_TRUE(samePath("/kits/./a.qub", "/kits//a.qub/"));
    EXPECT_FALSE(samePath("/kits/a.qub", "/kits/A.qub")) << "letter case names another file here";
    EXPECT_FALSE(samePath("", ""));
    EXPECT_TRUE(isInsideFolder("/lib/a.qub", "/lib/"));
    EXPECT_TRUE(isInsideFolder("/lib", "/lib"));
    // A shared beginning is not enough: the folder has to match up to a whole path part.
    EXPECT_FALSE(isInsideFolder("/library", "/lib"));
    EXPECT_FALSE(isInsideFolder("/Kits2/a.qub", "/Kits"));
    EXPECT_FALSE(isInsideFolder("", "/lib"));
}

TEST(SaveLocations, SaveFoldersStayOutOfTheUnsavedWork)
{
    const std::string existing = folderWith({});
    // The first folder lies in the unsaved work and is passed over for the second. In the next
    // case /nowhere does not exist and the second is empty, so the library is used; if that is
    // inside the unsaved work too, the result is empty.
    EXPECT_EQ(pickSaveFolder(existing + "/Unsaved", existing, "/library", existing + "/Unsaved"), existing);
    EXPECT_EQ(pickSaveFolder("/nowhere", "", "/library", existing), "/library");
    EXPECT_EQ(pickSaveFolder("", "", existing + "/Unsaved/x", existing + "/Unsaved"), "");
    EXPECT_EQ(folderOutside(existing + "/Unsaved/y", existing + "/Unsaved"), "");
    EXPECT_EQ(folderOutside("/lib", "/Unsaved"), "/lib");

    EXPECT_EQ(checkSaveName("/lib/", "/Unsaved").status, SaveNameStatus::NoFileName);
    EXPECT_EQ(checkSaveName("/Unsaved/a.qub", "/Unsaved").status, SaveNameStatus::InsideUnsavedWork);
    EXPECT_EQ(checkSaveName("/lib/Kick", "/Unsaved").path, "/lib/Kick.qub");
    EXPECT_EQ(checkSaveName("/lib/Kick.qub", "/Unsaved").path, "/lib/Kick.qub");
    // Just the lower-case extension counts as present, so .QUB is treated as part of the name and
    // .qub is added.
    EXPECT_EQ(checkSaveName("/lib/Kit.QUB", "/Unsaved").path, "/lib/Kit.QUB.qub");
    EXPECT_EQ(fileNameFor(""), "Untitled.qub");
}

TEST(SaveLocations, CopyNamesAreNeverTaken)
{
    const std::string folder = folderWith({"Snare.qub", "Snare_1.qub", "Kick.qub", "Kick 2.qub"});
    // Snare and Snare_1 are taken, so the next free number is 2. A name that is free comes back
    // unchanged, as Untitled does.
    EXPECT_EQ(uniqueNameInFolder(folder, "Snare"), "Snare_2");
    EXPECT_EQ(uniqueNameInFolder(folder, ""), "Untitled");
    EXPECT_EQ(copyName(folder + "/Snare.qub", 3, folder), "Snare_2");
    // Unlike above, a copy gets a number even though the bare name Tom is free.
    EXPECT_EQ(copyName(folder + "/Tom.qub", 3, folder), "Tom_1") << "numbering starts at 1";
}

TEST(SaveLocations, DestinationsOfVendorSetsAreNewFiles)
{
    const std::string user = folderWith({"Kick.qub", "Kick 2.qub", "Kick"});
    const Destination factory = resolveDestination("/factory/Kick.qub", 1, user, "", "");
    // Sets of kinds 1 and 2 are sent to the user's folder instead of being overwritten. Kick.qub
    // and Kick 2.qub exist there, so the number becomes 3.
    EXPECT_EQ(factory.path, user + "/Kick 3.qub");
    EXPECT_TRUE(factory.isNewFile);

    const Destination own = resolveDestination("/sets/Kick.qub", 3, user, "", "");
    // A set of kind 3 is saved in place when no name is given. With a name it goes beside the old
    // file, or into the chosen folder if there is one.
    EXPECT_EQ(own.path, "/sets/Kick.qub");
    EXPECT_FALSE(own.isNewFile);
    EXPECT_EQ(resolveDestination("/sets/Kick.qub", 3, user, "Kick_1", "").path, "/sets/Kick_1.qub");
    EXPECT_EQ(resolveDestination("/sets/Kick.qub", 3, user, "Kick_1", "/chosen").path, "/chosen/Kick_1.qub");
    EXPECT_EQ(resolveDestination("/factory/Kick", 2, user, "New", "").path, user + "/New.qub");
    // Kick without an extension is taken, but Kick 2.qub is a different file name, so Kick 2 is
    // free.
    EXPECT_EQ(resolveDestination(user + "/Kick", 1, user, "", "").path, user + "/Kick 2") << "no extension is kept";
}

TEST(SaveLocations, ATemporaryFileGoesWithItsGuard)
{
    // The guard lives in a block of its own, so its destructor has run before the file is looked
    // for.
    const std::string path = writeFile(scratchPath("x.qub.bt6tmp"), fmt::Bytes{1, 2});
    { const TempFileGuard guard(path); }
    EXPECT_FALSE(stdfs::exists(path));
}
