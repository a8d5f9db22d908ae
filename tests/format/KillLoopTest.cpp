#include "format/SampleSet.h"
#include "platform/FileReplace.h"
#include "platform/StaleDrafts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

// Run by tests/format/kill-writers.sh, not by the suite: writers killed at random moments, many times over, in a folder
// that outlives the process, and then a second process that is the next start. Each writer must leave the old file
// or the new one, and the next start none of the drafts.

using namespace bt6;
using namespace bt6::test;
namespace stdfs = std::filesystem;

namespace {

constexpr int kills = 150;
constexpr int longestWaitMicros = 40000;

stdfs::path loopFolder()
{
    const char* folder = std::getenv("BT6_KILL_FOLDER");
    return folder == nullptr ? stdfs::path() : stdfs::path(folder);
}

/// Kills a process that runs `write` over and over at a random moment, `kills` times, and counts the times that
/// `isWhole` was false afterwards.
int killLoop(const std::function<void(int round)>& write, const std::function<bool(int round)>& isWhole)
{
    std::mt19937 random(kills);
    int torn = 0;
    for (int round = 0; round < kills; ++round) {
        const pid_t writer = fork();
        if (writer == 0) {
            for (;;)
                write(round);
        }
        usleep(static_cast<useconds_t>(random() % longestWaitMicros));
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        torn += isWhole(round) ? 0 : 1;
    }
    return torn;
}

std::size_t draftsIn(const stdfs::path& folder)
{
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
    const auto folder = loopFolder();
    ASSERT_FALSE(folder.empty()) << "BT6_KILL_FOLDER names the folder that the next start looks into";
    stdfs::create_directories(folder);
    const auto oldBytes = readFile(oldSet().write("old.qub")), newBytes = readFile(newSet().write("new.qub"));

    const auto target = (folder / "Kit.qub").string();
    valueOf(oldSet().writeTo(target));
    const int tornSets = killLoop([&](int) { (void)newSet().writeTo(target); },
                                  [&](int) {
                                      const auto now = readFile(target);
                                      return now == oldBytes || now == newBytes;
                                  });

    const auto fresh = [&](int round) { return (folder / ("New " + std::to_string(round) + ".qub")).string(); };
    const int tornNewSets = killLoop([&](int round) { (void)newSet().writeTo(fresh(round)); },
                                     [&](int round) { return !stdfs::exists(fresh(round)) || readFile(fresh(round)) == newBytes; });

    const auto index = (folder / "Library.index").string();
    const std::vector<std::uint8_t> small(1000, 1), large(8 << 20, 2);
    ASSERT_TRUE(fs::replaceContent(index, small));
    const int tornReplaced = killLoop([&](int) { fs::replaceContent(index, large), fs::replaceContent(index, small); },
                                      [&](int) {
                                          const auto now = readFile(index);
                                          return now == fmt::Bytes(small.begin(), small.end()) ||
                                                 now == fmt::Bytes(large.begin(), large.end());
                                      });

    std::cout << "kills: " << kills << " each; torn: existing set " << tornSets << ", new set " << tornNewSets
              << ", replaced file " << tornReplaced << "; drafts left: " << draftsIn(folder) << std::endl;
    EXPECT_EQ(tornSets + tornNewSets + tornReplaced, 0);
}

TEST(KillLoop, DISABLED_TheNextStartRemovesWhatTheKillsLeft)
{
    const auto folder = loopFolder();
    ASSERT_TRUE(!folder.empty() && stdfs::exists(folder)) << "run after the kills, in a new process";
    const auto before = draftsIn(folder);
    valueOf(oldSet().writeTo((folder / "Kit.qub").string()));
    ASSERT_TRUE(fs::replaceContent((folder / "Library.index").string(), std::vector<std::uint8_t>(10, 3)));
    std::cout << "drafts before the next writes: " << before << ", after: " << draftsIn(folder) << std::endl;
    EXPECT_EQ(draftsIn(folder), 0u);
}
