/*
 * Fills a scratch folder with drafts and lookalikes, triggers the clean-up, and compares the names
 * that are left. The fixture supplies what the rules turn on: the id of a process that has ended,
 * this process's own id, and files dated before it began. One test calls the clean-up directly,
 * another reaches it by replacing a file. The last checks JUCE's draft names as text alone.
 */
#include "platform/FileReplace.h"
#include "platform/StaleDrafts.h"
#include "platform/System.h"
#include "support/PrivateHome.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace bt6::fs {
namespace {

namespace disk = std::filesystem;
using testing::UnorderedElementsAre;

/// The id of a process that has ended.
std::string endedProcess()
{
    // The child leaves by `_exit`, which skips the exit handlers and buffered output it shares
    // with the test process. Waiting for it matters: until it is collected, its id still belongs
    // to a zombie.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return std::to_string(child);
}

class StaleDrafts : public testing::Test {
protected:
    StaleDrafts() { disk::create_directory(folder); }

    /// A file written an hour ago, before this process began.
    std::string old(const std::string& name) const
    {
        const auto path = folder / name;
        std::ofstream(path) << "draft";
        // The stream above is a temporary, closed at the end of its statement, so no later write
        // can put the time back to now.
        disk::last_write_time(path, disk::file_time_type::clock::now() - std::chrono::hours(1));
        return name;
    }

    std::vector<std::string> left() const
    {
        std::vector<std::string> names;
        for (const auto& entry : disk::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Declared before the two ids and set before the constructor's body runs, which creates it.
    const disk::path folder = test::scratchPath("drafts");
    const std::string ended = endedProcess();
    const std::string ours = std::to_string(platform::processId());
};

TEST_F(StaleDrafts, GoOnlyWhenOursOlderThanTheProcessAndTheirWriterHasEnded)
{
    old(".bt6w-" + ended + "-3.tmp");
    old("index.bin.bt6w-" + ended + "-1f2e-7.tmp");
    old("index.bin.bt6w-" + ours + "-1f2e-7.tmp"); // an earlier run that had the same id
    // Process 1 runs as long as the system does, so this draft's writer is still alive.
    const auto running = old(".bt6w-1-3.tmp");
    const auto notOurs = old("kit.bt6w.tmp");
    // The id between the two dashes is empty.
    const auto noWriter = old(".bt6w--3.tmp");
    const auto user = old("Snare.qub");
    const auto fresh = ".bt6w-" + ended + "-4.tmp";
    // Written now, not through `old`: its writer has ended, but it is newer than this process.
    std::ofstream(folder / fresh) << "draft";
    // A folder and a symbolic link with draft names stay too, though their names alone would
    // qualify.
    const auto folderOfThatName = "x.bt6w-" + ended + "-5.tmp";
    disk::create_directory(folder / folderOfThatName);
    const auto link = "y.bt6w-" + ended + "-6.tmp";
    disk::create_symlink(folder / user, folder / link);

    // Just the first three files go, including the one with our own id, because it is older than
    // this process.
    removeStaleFiles(folder.string(), isDraftName);
    EXPECT_THAT(left(), UnorderedElementsAre(running, notOurs, noWriter, user, fresh, folderOfThatName, link));
}

// The sample-set writers' drafts have names that their formats fix, so no process id says whose they are.
TEST_F(StaleDrafts, AReplacedFileClearsItsFolderOnItsFirstWrite)
{
    const auto target = (folder / "favourites.bin").string();
    old("favourites.bin.bt6w-" + ended + "-2a-1.tmp");
    old("Kick.qub.bt6tmp");
    old("Kick.qub.physical");
    old("Kick.QUB.physical");
    old("Kick.qub.bt6tmp.physical");
    old("Snare 2.qub.importing");
    // Each lacks a part of a draft's name: the first the marker, the next two the ".qub" before
    // the suffix, and the last any name before it.
    const std::string kept[]{old("favourites.bin-" + ended + "-2a-1"), old("notes.physical"), old("song.importing"),
                             old(".bt6tmp")};
    const auto freshDraft = "Tom.qub.bt6tmp";
    std::ofstream(folder / freshDraft) << "a save of this process";

    // The clean-up happens within this call, and the call's own draft must not be left behind
    // either.
    ASSERT_TRUE(replaceContent(target, std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_THAT(left(), UnorderedElementsAre("favourites.bin", kept[0], kept[1], kept[2], kept[3], freshDraft));
}

TEST(JuceDrafts, AreNamedAfterTheirTarget)
{
    // A draft inserts "_temp" and hex digits before the target's extension, optionally followed by
    // an underscore and a number, and may start with a dot. The refused rows have no digits,
    // nothing after the underscore, letters that are not hex, another extension, another stem, or
    // no marker.
    const std::tuple<const char*, const char*, bool> cases[]{
        {"Brontal 6_temp1f2e3d4c.settings", "Brontal 6.settings", true},
        {"Brontal 6_temp1f2e3d4_2.settings", "Brontal 6.settings", true},
        {"Brontal 6_temp1f2e3d4c12.settings", "Brontal 6.settings", true},
        {".folder-share_temp9ab.json", "folder-share.json", true},
        {"folder-share_temp9ab.json", "folder-share.json", true},
        {"Brontal 6_temp.settings", "Brontal 6.settings", false},
        {"Brontal 6_temp1f_.settings", "Brontal 6.settings", false},
        {"Brontal 6_tempXY.settings", "Brontal 6.settings", false},
        {"Brontal 6_temp1f.json", "Brontal 6.settings", false},
        {"Brontal_temp1f.settings", "Brontal 6.settings", false},
        {"Brontal 6.settings", "Brontal 6.settings", false},
    };
    for (const auto& [name, target, isDraft] : cases)
        EXPECT_EQ(isJuceDraftName(name, target), isDraft) << name;
}

} // namespace
} // namespace bt6::fs
