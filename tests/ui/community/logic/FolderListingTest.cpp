/*
 * Checks how a folder on disk becomes the members of a folder share. A walk collects pairs of full
 * path and path relative to the root, in an order that reads numbers by value, and setListing
 * turns those pairs into members with cleaned names, detected drums and skip reasons. The walk is
 * tried on a real tree, the other steps on literal names and paths.
 */
#include "ui/community/logic/FolderListing.h"

#include "support/PrivateHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace bt6::ui::community::logic {
namespace {

namespace sfs = std::filesystem;

// Makes the parent folders first, because an ofstream creates a file but not the folders above it.
void touch(const sfs::path& path)
{
    sfs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

std::vector<std::string> rels(const std::vector<ListedFile>& files)
{
    std::vector<std::string> out;
    for (const auto& file : files)
        out.push_back(file.second);
    return out;
}

TEST(FolderListing, NamesSortByTheirNumbers)
{
    struct Case {
        const char *a, *b;
        bool less;
    };
    // Case is ignored until names are otherwise equal; then "Snare.wav" comes first, as 'S' is a
    // smaller byte than 's'. A name must not be less than itself, or sorting with this order would
    // be undefined.
    for (const auto& [a, b, less] : std::vector<Case>{
             {"kick 2.wav", "Kick 10.wav", true},
             {"Kick 10.wav", "kick 2.wav", false},
             {"kick 1.WAV", "Kick 2.wav", true},
             {"snare 007.wav", "snare 7.wav", true}, // equal runs: the bytes decide
             {"Snare.wav", "snare.wav", true},
             {"a.wav", "a.wav", false},
             {"tom", "tom 1", true},
         })
        EXPECT_EQ(naturalLess(a, b), less) << a << " / " << b;
}

TEST(FolderListing, WalkTakesRegularFilesOnly)
{
    test::PrivateHome home;
    const sfs::path root = test::scratchPath("Kicks");
    for (const char* name : {"kick 10.wav", "kick 2.wav", ".hidden.wav", "notes.txt", "sub/deep.wav"})
        touch(root / name);
    // A named pipe passes for a sample by its name, but opening it for reading would block until a
    // writer came.
    ASSERT_EQ(mkfifo((root / "kick 3.wav").c_str(), 0600), 0);
    sfs::create_directory_symlink(root / "sub", root / "linked");
    sfs::create_symlink(root / "kick 2.wav", root / "kick 4.wav");
    sfs::path deep = root;
    // The path grows in place, so the file "level N" sits N folders below the root.
    for (int level = 1; level <= 9; ++level)
        touch((deep /= "d") / ("level " + std::to_string(level) + ".wav"));

    std::vector<ListedFile> flat;
    walkFolder(root.string(), "", 0, false, flat);
    EXPECT_EQ(rels(flat), (std::vector<std::string>{"kick 2.wav", "kick 4.wav", "kick 10.wav", "notes.txt"}));
    EXPECT_EQ(flat[0].first, (root / "kick 2.wav").string());

    std::vector<ListedFile> all;
    walkFolder(root.string() + "/", "", 0, true, all);
    const auto names = rels(all);
    // Four files at the top, one in "sub" and levels 1 to 8 make 13; level 9 lies beyond the depth
    // limit.
    EXPECT_EQ(names.size(), 4u + 1 + 8);
    EXPECT_NE(std::find(names.begin(), names.end(), "sub/deep.wav"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "linked/deep.wav"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "d/d/d/d/d/d/d/d/level 8.wav"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "d/d/d/d/d/d/d/d/d/level 9.wav"), names.end());
    EXPECT_EQ(names.back(), "sub/deep.wav"); // a folder's files before its subfolders', these in name order
}

TEST(FolderListing, ListingBecomesMembers)
{
    FolderShareModel model;
    std::vector<ListedFile> files{{"/s/Snare Hits/__.wav", "__.wav"},
                                  {"/s/Snare Hits/notes.txt", "notes.txt"},
                                  {"/s/Snare Hits/big_kick_01.flac", "big_kick_01.flac"}};
    // With "__.wav" and the flac this makes 502 audio files. The text file at index 1 takes no
    // place in the limit of 500, so index 500 is the last one accepted.
    for (int i = 0; i < 500; ++i)
        files.emplace_back("/s/Snare Hits/t" + std::to_string(i) + ".wav", "t" + std::to_string(i) + ".wav");
    setListing(model, "/s/Snare Hits", files, false);
    EXPECT_EQ(model.name, "Snare Hits");
    EXPECT_EQ(model.drum, "snare");
    ASSERT_EQ(model.members.size(), 503u);
    EXPECT_EQ(model.members[0].name, "Sample");
    EXPECT_EQ(model.members[1].skip, SkipReason::notAudio);
    EXPECT_EQ(model.members[2].name, "big kick 01");
    EXPECT_EQ(model.members[2].detectedDrum, "kick");
    EXPECT_EQ(model.members[500].skip, SkipReason::none); // the 500th audio file
    EXPECT_EQ(model.members[501].skip, SkipReason::overLimit);
    EXPECT_EQ(model.pendingReads().size(), 500u);

    model.name = "Mine";
    model.members[2].drum = "tom";
    setListing(model, "/s/Snare Hits", files, true);
    EXPECT_EQ(model.name, "Mine"); // the same folder keeps what was typed
    EXPECT_EQ(model.members[2].drum, "tom");
    EXPECT_TRUE(model.includeSubfolders);
}

} // namespace
} // namespace bt6::ui::community::logic
