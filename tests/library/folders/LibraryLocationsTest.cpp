/*
 * Covers the list of folders that make up the library: one main folder, an optional fallback while
 * the main one is missing, and extra folders. Edits return a code and the folder they collide
 * with, and change the list only when accepted. Further tests cover the rows and counts shown to
 * the user and the reading of the list from JSON text. The bool passed to the edits tells whether
 * the main folder is present.
 */
#include "library/folders/LibraryFolders.h"
#include "library/folders/LibraryLocations.h"
#include "support/PrivateHome.h"

#include <gmock/gmock.h>

namespace bt6::lib {
namespace {

using Code = LocationEdit::Code;
using testing::ElementsAre;

TEST(LibraryLocations, NoFolderMayOverlapAnother)
{
    // Paths are compared by whole components after tidying: "kits2" is not inside "kits", and
    // "Kits" differs by case. The root holds both listed folders, and the main one is reported.
    const std::tuple<const char*, Code, const char*> cases[] = {
        {"/drums/kits/./", Code::AlreadyListed, "/drums/kits"},
        {"/drums/kits/snares", Code::InsideListed, "/drums/kits"},
        {"/drums", Code::HoldsListed, "/drums/kits"},
        {"/", Code::HoldsListed, "/data/Qub Files"},
        {"/drums/kits2", Code::Accepted, ""},
        {"/drums/Kits", Code::Accepted, ""},
    };
    for (const auto& [path, code, conflict] : cases) {
        // Built anew for each row, because an accepted folder would stay in the list and collide
        // with later rows.
        LibraryLocations locations{"/data/Qub Files", "", {"/drums/kits"}};
        const auto edit = locations.addFolder(true, {path});
        EXPECT_EQ(edit.code, code) << path;
        EXPECT_EQ(edit.conflictingFolder, conflict) << path;
        EXPECT_EQ(locations.extraFolders.size(), edit.accepted() ? 2u : 1u) << path;
    }
}

TEST(LibraryLocations, ALinkCountsAsTheFolderItLeadsTo)
{
    const auto real = test::scratchPath("real"), link = test::scratchPath("link");
    std::filesystem::create_directory(real);
    std::filesystem::create_directory_symlink(real, link);
    // Checked both ways round: the link must be followed whether it is the new choice or the
    // folder already listed.
    EXPECT_EQ(LibraryLocations{real}.addFolder(true, FolderChoice::of(link)).code, Code::AlreadyListed);
    EXPECT_EQ(LibraryLocations{link}.addFolder(true, FolderChoice::of(real)).code, Code::AlreadyListed);
}

TEST(LibraryLocations, AMissingMainFolderIsRelinkedUntilItReturns)
{
    LibraryLocations locations{"/data/Qub Files", "", {"/a", "/b"}};
    // The main folder cannot be removed, even while it is missing.
    EXPECT_EQ(locations.removeFolder(false, "/data/Qub Files").code, Code::MainFolderStays);
    EXPECT_EQ(locations.relocateFolder(false, "/unlisted", {"/c"}).code, Code::Unreadable);
    EXPECT_EQ(locations.relocateFolder(false, "/a", {"/b/x"}).code, Code::InsideListed);
    // The new place lies inside the old one, which is allowed because the entry being moved does
    // not count as a conflict. "/b/x" above fails on the other entry, "/b".
    EXPECT_TRUE(locations.relocateFolder(false, "/a", {"/a/moved"}).accepted());
    // Relocating the missing main folder only fills the fallback path; the main path is kept for
    // its return.
    EXPECT_TRUE(locations.relocateFolder(false, "/data/Qub Files", {"/usb"}).accepted());
    EXPECT_TRUE(locations.removeFolder(false, "/b/").accepted());
    // Nothing is retired while the main folder is away, so "/usb" still stands in as the main
    // folder in the list below.
    EXPECT_FALSE(locations.retireFallbackPath(false));
    EXPECT_THAT(locations.folders(false), ElementsAre(LibraryFolder{"/usb", true}, LibraryFolder{"/a/moved"}));

    // Once the main folder is back, the fallback becomes the last extra folder, so its sounds stay
    // in the library.
    EXPECT_TRUE(locations.retireFallbackPath(true));
    EXPECT_EQ(locations, (LibraryLocations{"/data/Qub Files", "", {"/a/moved", "/usb"}}));
}

TEST(LibraryLocations, RowsTellFoldersOfOneNameApart)
{
    // Only this folder is created. "/usb/Kits" does not exist and must be shown as missing.
    const auto inHome = (test::homeFolder() / "Music/Kits").string();
    std::filesystem::create_directories(inHome);
    const auto rows = libraryLocationRows({{inHome, true}, {"/usb/Kits"}});
    // Both folders are named Kits, so each name gets its parent folder in brackets.
    EXPECT_EQ(std::tie(rows[0].name, rows[0].displayPath, rows[0].missing), std::tuple("Kits (Music)", "~/Music/Kits", false));
    EXPECT_EQ(std::tie(rows[1].name, rows[1].displayPath, rows[1].missing), std::tuple("Kits (usb)", "/usb/Kits", true));

    EXPECT_EQ(libraryCountText(1, 1200), "1 QUB and 1,200 samples");
    // A count of zero QUBs is left out when there are samples, and the noun follows the number.
    EXPECT_EQ(libraryCountText(0, 1), "1 sample");
    EXPECT_EQ(libraryCountText(0, 0), "No QUBs");
}

} // namespace
// JUCE's JSON parser overflows on an integer of more than 18 digits (found by fuzzing), so such text is not read;
// digits within a quoted path are no number, whatever stands before them.
TEST(LibraryLocations, TextWithAnOverlongNumberReadsAsNoPlaces)
{
    // An empty list means that the whole text was refused: the second row loses "/a" too. Exactly
    // 18 digits still pass and are read as a folder name. A long exponent is refused as well,
    // though 2.5e2221222222 has only 12 digits in all. In the rows with quotes, an escaped quote
    // does not end the string, but a quote after an escaped backslash does.
    const std::pair<std::string_view, std::vector<std::string>> cases[]{
        {R"({"folders": [99999999999999999999]})", {}},
        {R"({"fallback": "/kits", "folders": ["/a", -1234567890123456789012.5]})", {}},
        {"{\"folders\": [2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2]}", {}}, // reads as 2s
        {"{\"folders\": [- ]\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1]}", {}}, // ']' as a digit, then 1s
        {R"({"folders": ["/a", 123456789012345678]})", {"/a", "123456789012345678"}},
        {R"({"folders": ["/takes/20261229100000123456789", "/b,x", "/take-20261229100000"]})",
         {"/takes/20261229100000123456789", "/b,x", "/take-20261229100000"}},
        {R"({"folders": ["/a"], "b": - x123456789012345678})", {}}, // the x counts as 72
        {R"({"folders": ["/a", 2.5e2221222222]})", {}},
        {R"({"folders": ["/take-12345678901234567890", "/kits -1234567890123", "/b 12345678901234567890"]})",
         {"/take-12345678901234567890", "/kits -1234567890123", "/b 12345678901234567890"}},
        {R"({"folders": ["/a\" -99999999999999999999", '/b", 99999999999999999999']})",
         {"/a\" -99999999999999999999", "/b\", 99999999999999999999"}},
        {R"({"folders": ["/a\\", 99999999999999999999]})", {}}, // the string ends at its second quote
    };
    for (const auto& [text, folders] : cases)
        EXPECT_EQ(LibraryLocations::fromText("/main", text).extraFolders, folders) << text;
    // The number stands under a key of no interest here, yet the fallback is dropped as well.
    EXPECT_EQ(LibraryLocations::fromText("/main", R"({"fallback": "/kits", "x": 10000000000000000000})").fallbackPath,
              "");
}

} // namespace bt6::lib
