/*
 * Runs SubtreeWalk over a small real folder tree and also feeds it entries by hand to reach limits
 * that would be slow to build on disk. A walk takes its root at construction, and step works
 * through the pending folders for as long as its callback returns true, gathering entries in
 * results. The hand-fed tests set pending and foldersVisited directly before they call add or
 * step.
 */
#include "support/PrivateHome.h"
#include "ui/library/browse/SubtreeWalk.h"

#include <gmock/gmock.h>

#include <fstream>

namespace bt6::ui::library::browse {
namespace {

namespace disk = std::filesystem;

// Builds the tree on disk and returns its root. Creating the link throws if it already exists, so
// the scratch folder must not still hold an earlier tree.
disk::path tree()
{
    const disk::path root = test::scratchPath("tree");
    for (const auto* name : {"Kicks/Deep/k1.wav", "Kicks/k2.qub", "Snares/s1.wav", "top.wav", "Kicks/notes.txt"}) {
        disk::create_directories((root / name).parent_path());
        std::ofstream(root / name) << name;
    }
    disk::create_directory_symlink(root, root / "Kicks" / "loop"); // leads back to the top
    return root;
}

// Gives one "subtitle|name" line per result, where the subtitle is the folder relative to the
// root. Directory order is unspecified, so the lines are sorted before they are compared.
std::vector<std::string> found(const SubtreeWalk& walk)
{
    std::vector<std::string> lines;
    for (const auto& entry : walk.results)
        lines.push_back(entry.subtitle + "|" + entry.name);
    std::ranges::sort(lines);
    return lines;
}

TEST(SubtreeWalk, FindsEverythingBelowOnceAndDoesNotFollowLinks)
{
    SubtreeWalk walk(tree().string());
    walk.step([] { return true; });
    EXPECT_TRUE(walk.isFinished());
    EXPECT_FALSE(walk.stopped);
    // The link is listed as an entry but not entered, and notes.txt is left out.
    EXPECT_THAT(found(walk), testing::ElementsAre("Kicks/Deep|k1.wav", "Kicks|Deep", "Kicks|k2.qub", "Kicks|loop",
                                                  "Snares|s1.wav", "|Kicks", "|Snares", "|top.wav"));
    // The root, Kicks, Kicks/Deep and Snares. Following the link would raise the count.
    EXPECT_EQ(walk.foldersVisited, 4u);
}

TEST(SubtreeWalk, SlicesFindWhatOneLongStepFinds)
{
    const auto root = tree().string();
    SubtreeWalk whole(root), sliced(root);
    whole.step([] { return true; });
    int slices = 0;
    while (sliced.isActive()) {
        // The callback says yes twice and then no, and the budget starts afresh for the next
        // slice. Kicks holds four entries, so a walk that reopened its folder on each step would
        // repeat entries or never finish.
        int budget = 2;
        sliced.step([&] { return budget-- > 0; });
        ++slices;
    }
    EXPECT_GT(slices, 4) << "a folder stays open between slices";
    EXPECT_EQ(found(sliced), found(whole));
}

TEST(SubtreeWalk, StopsAtItsLimitsAndKeepsWhatItHas)
{
    SubtreeWalk walk("/nowhere");
    for (std::size_t i = 0; i < SubtreeWalk::mostResults; ++i)
        ASSERT_TRUE(walk.add({.name = "k.wav", .path = "/nowhere/k.wav", .kind = EntryKind::audio}, false));
    // The add past the limit is refused and sets stopped, while the results gathered so far stay.
    EXPECT_FALSE(walk.add({.name = "k.wav", .path = "/nowhere/k.wav", .kind = EntryKind::audio}, false));
    EXPECT_TRUE(walk.stopped);
    EXPECT_EQ(walk.results.size(), SubtreeWalk::mostResults);
    walk.step([] { return true; });
    EXPECT_TRUE(walk.isFinished());

    SubtreeWalk folders(test::scratchPath("empty"));
    disk::create_directories(test::scratchPath("empty"));
    // Starting at the folder limit makes the walk stop without needing that many real folders.
    folders.foldersVisited = SubtreeWalk::mostFolders;
    folders.step([] { return true; });
    EXPECT_TRUE(folders.stopped);
}

TEST(SubtreeWalk, LeavesTheKernelsTreesAloneUnlessAskedToSearchThem)
{
    const Entry proc{.name = "proc", .path = "/proc", .kind = EntryKind::folder};
    SubtreeWalk fromTop("/");
    // Empties the queue so that it shows just what add puts there. The folder is still listed as a
    // result, but it is not queued for a visit.
    fromTop.pending.clear();
    fromTop.add(proc, false);
    EXPECT_TRUE(fromTop.pending.empty());
    EXPECT_EQ(fromTop.results.front().subtitle, "");

    // A root inside one kernel tree opens that tree alone: /proc/x is queued, /sys is not.
    SubtreeWalk inside("/proc");
    inside.pending.clear();
    inside.add({.name = "sys", .path = "/sys", .kind = EntryKind::folder}, false);
    inside.add({.name = "x", .path = "/proc/x", .kind = EntryKind::folder}, false);
    EXPECT_THAT(inside.pending, testing::ElementsAre("/proc/x"));
}

} // namespace
} // namespace bt6::ui::library::browse
