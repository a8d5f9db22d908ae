/*
 * Moves scratch files to the trash and checks both halves of the result: the file under `files`
 * and its record under `info`. A move that cannot be made must leave the source where it was, and
 * no record where the trash folder itself was usable. Each scratch file holds its own name as
 * content, which shows which file ended up where.
 */
#include "platform/Trash.h"
#include "platform/UserFolders.h"
#include "support/PrivateHome.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace bt6::platform {
namespace {

namespace disk = std::filesystem;

std::string contentOf(const disk::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string make(const std::string& name)
{
    const auto path = test::scratchPath(name);
    std::ofstream(path) << name;
    return path;
}

TEST(Trash, LivesInTheDataHome)
{
    EXPECT_EQ(userTrashFolder(), userDataFolder() + "/Trash");
    // This must come before anything is trashed, since a move creates the folder.
    EXPECT_FALSE(disk::exists(userTrashFolder())) << "asking must not create it";
}

TEST(Trash, MovesTheFileAndRecordsWhereItCameFrom)
{
    const auto path = make("two words%.wav");
    ASSERT_EQ(moveToTrash(path, userTrashFolder()), TrashResult::Moved);

    const disk::path trash = userTrashFolder();
    EXPECT_FALSE(disk::exists(path));
    EXPECT_EQ(contentOf(trash / "files" / "two words%.wav"), "two words%.wav");
    const auto record = contentOf(trash / "info" / "two words%.wav.trashinfo");
    // The record's path is percent-encoded: the space becomes %20 and the percent sign %25, while
    // the slashes stay.
    EXPECT_THAT(record, testing::StartsWith("[Trash Info]\nPath=" +
                                            disk::path(path).parent_path().string() + "/two%20words%25.wav\n"));
    // The pattern has to match the whole record, so nothing may follow the date line.
    EXPECT_THAT(record, testing::MatchesRegex(".*\nDeletionDate=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\n"));

    struct stat info{};
    ASSERT_EQ(::stat((trash / "files").c_str(), &info), 0);
    // Only the owner may enter the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

/// What the desktop's own trash tools list, one "date time original-path" a line.
std::string listedByTrashCli()
{
    std::string listed;
    // Errors are merged into the output, so a missing tool shows its message in the failed
    // expectation.
    if (auto* pipe = ::popen("trash-list 2>&1", "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            listed += buffer;
        ::pclose(pipe);
    }
    return listed;
}

TEST(Trash, TheDesktopsToolsSeeWhereTheFileCameFrom)
{
    const auto path = make("Grüne snare 1.wav");
    ASSERT_EQ(moveToTrash(path, userTrashFolder()), TrashResult::Moved);
    // The pattern must match the whole output, so the trash may list nothing but this file.
    EXPECT_THAT(listedByTrashCli(), testing::MatchesRegex("[0-9-]+ [0-9:]+ " + path + "\n"));
}

TEST(Trash, NamesThatClashGetANumber)
{
    const auto first = make("a/kick.wav");
    ASSERT_EQ(moveToTrash(first, userTrashFolder()), TrashResult::Moved);
    const auto second = make("b/kick.wav");
    ASSERT_EQ(moveToTrash(second, userTrashFolder()), TrashResult::Moved);

    const disk::path trash = userTrashFolder();
    EXPECT_EQ(contentOf(trash / "files" / "kick.wav"), "a/kick.wav");
    // The number goes before the extension, and the record takes the same numbered name, so the
    // pair stays together.
    EXPECT_EQ(contentOf(trash / "files" / "kick.2.wav"), "b/kick.wav");
    EXPECT_THAT(contentOf(trash / "info" / "kick.2.wav.trashinfo"), testing::HasSubstr("/b/kick.wav\n"));
}

TEST(Trash, LeavesTheFileInPlaceWhenItCannotMoveIt)
{
    const auto path = make("keep.wav");
    const auto blocked = test::scratchPath("blocked");
    std::ofstream(blocked) << "a file where the trash folder should be";

    // A plain file stands where the folder is needed, so it cannot be created; an empty path
    // counts as no trash as well.
    EXPECT_EQ(moveToTrash(path, blocked), TrashResult::NoTrash);
    EXPECT_EQ(moveToTrash(path, ""), TrashResult::NoTrash);
    EXPECT_EQ(moveToTrash(test::scratchPath("absent.wav"), userTrashFolder()), TrashResult::NotFound);
    EXPECT_EQ(contentOf(path), "keep.wav");
}

TEST(Trash, AFailedMoveKeepsTheFileAndLeavesNoRecord)
{
    // A folder of the same name in files/ without a record: the name is free to claim, but the move fails.
    const disk::path trash = userTrashFolder();
    // A file cannot be renamed over a folder, which makes the move itself fail after the name was
    // claimed.
    disk::create_directories(trash / "files" / "snare.wav" / "inside");
    const auto path = make("snare.wav");

    EXPECT_EQ(moveToTrash(path, trash), TrashResult::Failed);
    EXPECT_EQ(contentOf(path), "snare.wav");
    // `is_empty` throws if the folder is missing, so this also shows that `info` was created and
    // its record taken back.
    EXPECT_TRUE(disk::is_empty(trash / "info"));
}

TEST(Trash, AFileOnAnotherFileSystemStaysWhereItIs)
{
    const disk::path otherDevice = "/dev/shm";
    struct stat here{}, there{};
    const auto path = make("far.wav");
    // Differing device numbers mean that a plain rename between the two places cannot work. Where
    // both lie on one file system the case cannot arise, so the test is skipped.
    if (::stat(otherDevice.c_str(), &there) != 0 || ::stat(path.c_str(), &here) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to try";
    // The process id keeps test programs that run at the same time apart.
    const auto trash = otherDevice / ("bt6-trash-" + std::to_string(::getpid()));

    EXPECT_EQ(moveToTrash(path, trash), TrashResult::OtherDevice);
    EXPECT_EQ(contentOf(path), "far.wav");
    EXPECT_TRUE(disk::is_empty(trash / "info"));
    // This folder lies outside the scratch folder, so the test removes it itself.
    disk::remove_all(trash);
}

} // namespace
} // namespace bt6::platform
