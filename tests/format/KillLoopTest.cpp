/*
 * Kills writers midway and checks what they leave on disk, for sets written over an old file, sets
 * under a new name, and plain files swapped by replaceContent. The first test fills the kill
 * folder and counts torn files; the second must run afterwards in a new process, where two
 * ordinary writes have to clear the drafts away. Both carry the DISABLED_ prefix, so GoogleTest
 * skips them unless told to run disabled tests.
 */
#include "format/SampleSet.h"
#include "platform/FileReplace.h"
#include "platform/StaleDrafts.h"
#include "support/KillLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>

// Run by tests/format/kill-writers.sh, not by the suite: writers killed at random moments, many times over, in a folder
// that outlives the process, and then a second process that is the next start. Each writer must leave the old file
// or the new one, and the next start none of the drafts.

using namespace bt6;
using namespace bt6::test;
namespace stdfs = std::filesystem;

namespace {

constexpr int kills = 150;

std::size_t draftsIn(const stdfs::path& folder)
{
    // Looks at the folder itself and not into subfolders.
    return static_cast<std::size_t>(std::ranges::count_if(stdfs::directory_iterator(folder), [](const auto& entry) {
        return fs::isDraftName(entry.path().filename().string());
    }));
}

const SampleSet& oldSet()
{
    static const SampleSet set = SampleSet::everything(900);
    return set;
}

const SampleSet& newSet()
{
    static const SampleSet set = SampleSet::everything(200000);
    return set;
}

} // namespace

TEST(KillLoop, DISABLED_WritersKilledMidwayLeaveTheOldOrTheNewFile)
{
    const auto folder = killFolder();
    ASSERT_FALSE(folder.empty()) << "BT6_KILL_FOLDER names the folder that the next start looks into";
    stdfs::create_directories(folder);
    // These calls also build both static sets, so they exist before the first loop starts.
    // Comparing bytes later relies on a set giving the same bytes whatever the file is called.
    const auto oldBytes = readFile(oldSet().write("old.qub")), newBytes = readFile(newSet().write("new.qub"));

    const auto target = (folder / "Kit.qub").string();
    // The target must exist before the first kill, because the check reads it without asking
    // whether it is there.
    valueOf(oldSet().writeTo(target));
    const int tornSets = killLoop(kills, [&](int) { (void)newSet().writeTo(target); },
                                  [&](int) {
                                      const auto now = readFile(target);
                                      return now == oldBytes || now == newBytes;
                                  });

    // A name of its own for each round means there is no old file, so a missing file is a valid
    // result and a partial one is not.
    const auto fresh = [&](int round) { return (folder / ("New " + std::to_string(round) + ".qub")).string(); };
    const int tornNewSets = killLoop(kills, [&](int round) { (void)newSet().writeTo(fresh(round)); },
                                     [&](int round) { return !stdfs::exists(fresh(round)) || readFile(fresh(round)) == newBytes; });

    const auto index = (folder / "Library.index").string();
    // Different sizes and fill values make a mixture of the two contents unequal to both.
    const std::vector<std::uint8_t> small(1000, 1), large(8 << 20, 2);
    ASSERT_TRUE(fs::replaceContent(index, small));
    // One round replaces the content twice, so a kill can land in the change to the large content
    // or in the one back.
    const int tornReplaced = killLoop(kills, [&](int) { fs::replaceContent(index, large), fs::replaceContent(index, small); },
                                      [&](int) {
                                          const auto now = readFile(index);
                                          return now == fmt::Bytes(small.begin(), small.end()) ||
                                                 now == fmt::Bytes(large.begin(), large.end());
                                      });

    // The drafts are printed but not asserted, since a killed writer cannot tidy up; the next test
    // demands that they are gone.
    std::cout << "kills: " << kills << " each; torn: existing set " << tornSets << ", new set " << tornNewSets
              << ", replaced file " << tornReplaced << "; drafts left: " << draftsIn(folder) << std::endl;
    EXPECT_EQ(tornSets + tornNewSets + tornReplaced, 0);
}

TEST(KillLoop, DISABLED_TheNextStartRemovesWhatTheKillsLeft)
{
    const auto folder = killFolder();
    ASSERT_TRUE(!folder.empty() && stdfs::exists(folder)) << "run after the kills, in a new process";
    const auto before = draftsIn(folder);
    // Both kinds of write are made in the folder before counting. The count therefore also covers
    // drafts of these two writes.
    valueOf(oldSet().writeTo((folder / "Kit.qub").string()));
    ASSERT_TRUE(fs::replaceContent((folder / "Library.index").string(), std::vector<std::uint8_t>(10, 3)));
    std::cout << "drafts before the next writes: " << before << ", after: " << draftsIn(folder) << std::endl;
    EXPECT_EQ(draftsIn(folder), 0u);
}
