/*
 * Drives a hub through openHub: the tests set folders, let the hub settle and compare the names in
 * its snapshots. Work goes on in the background, so results are read after settle or pumpUntil.
 * Several tests close or replace a hub and open another over the same index or favourites file,
 * which shows what outlives a restart and how damaged files are dealt with.
 */
#include "library/LibraryFixture.h"
#include "core/bytes/Crc32c.h"
#include "library/index/IndexFile.h"
#include "platform/FileReplace.h"
#include "platform/Files.h"
#include "support/ManualClock.h"

namespace bt6::core {
namespace {

using LibraryHub = test::LibraryFixture;

TEST_F(LibraryHub, KeepsTheIndexAcrossRestartsAndRebuildsADamagedOne)
{
    addWav("snare.wav");
    drums::writeSet(pathOf("sets/a.qub"));
    const Names both{"sets/a.qub", "snare.wav"};

    auto client = openHub();
    Names announced;
    client->setOnChange([&](const lib::IndexSnapshot& index) { announced = namesOf(index.records()); });
    client->setRootFolders({root});
    EXPECT_TRUE(test::pumpUntil([&] { return announced == both; }));
    EXPECT_EQ(client->folderStatuses(), (std::vector<lib::FolderStatus>{{root, true, 1, 1}}));

    // In the first round the index is intact and the wav is not measured again; in the second it
    // is cut to 100 bytes and rebuilt, which brings the count to 2. The hub is closed before the
    // cut, so it cannot write over the shortened file.
    for (const int measuredInAll : {1, 2}) {
        client.reset();
        if (measuredInAll == 2)
            std::filesystem::resize_file(indexFile, 100);
        client = openHub();
        client->setRootFolders({root});
        settle(*client);
        EXPECT_EQ(namesOf(client->snapshot().records()), both);
        EXPECT_EQ(measured, measuredInAll);
    }

    // With nothing to index, the damaged file still gives way to a readable one.
    client.reset();
    std::filesystem::resize_file(indexFile, 100);
    std::filesystem::create_directories(pathOf("empty"));
    client = openHub();
    client->setRootFolders({pathOf("empty")});
    settle(*client);
    client.reset();
    fmt::Bytes bytes;
    ASSERT_TRUE(fs::readWholeFile(indexFile, bytes));
    EXPECT_TRUE(lib::readIndexFile(bytes));
}

TEST_F(LibraryHub, FollowsFilesAndRootsThatComeAndGo)
{
    // Declared before the hub, the clock outlives it; env must point to it before the hub is
    // opened.
    test::ManualClock clock;
    env.clock = &clock;
    const auto client = openHub();
    const auto shown = [&] { return settle(*client), namesOf(client->snapshot().records()); };
    addWav("a/one.wav");
    addWav("b/two.wav");
    client->setRootFolders({pathOf("a"), pathOf("b")});
    EXPECT_EQ(shown(), (Names{"a/one.wav", "b/two.wav"}));

    // A root that disappears hides its records but does not lose them: once it is back, the count
    // of measurements is still 2.
    std::filesystem::rename(pathOf("b"), pathOf("unplugged"));
    client->requestFolderScan(pathOf("b"));
    client->requestRescan(addWav("outside.wav"));
    EXPECT_EQ(shown(), Names{"a/one.wav"});
    std::filesystem::rename(pathOf("unplugged"), pathOf("b"));
    client->requestFolderScan(pathOf("b"));
    EXPECT_EQ(shown().size(), 2u);
    EXPECT_EQ(measured, 2);

    // A single file missing from a root that is still there stays listed at first. A scan after 60
    // seconds on the clock drops it.
    fs::removeFile(pathOf("b/two.wav"));
    client->requestFolderScan(pathOf("b"), true);
    EXPECT_EQ(shown().size(), 2u);
    clock.advanceMs(60'000);
    client->requestFolderScan(pathOf("b"), true);
    EXPECT_EQ(shown(), Names{"a/one.wav"});

    client->setRootFolders({pathOf("b")});
    EXPECT_EQ(shown(), Names{});
}

TEST_F(LibraryHub, BrowsesTheLastFolderAskedForWithoutIndexingIt)
{
    addWav("a/one.wav");
    addWav("b/two.wav");
    addWav("b/deeper/three.wav");
    const auto client = openHub();
    client->setBrowseFolder(pathOf("a"));
    // The later request replaces the first, and browsing goes no deeper than the folder itself, so
    // three.wav is not listed.
    client->setBrowseFolder(pathOf("b"));
    settle(*client);
    EXPECT_EQ(namesOf(client->browseSnapshot().records()), Names{"b/two.wav"});
    EXPECT_TRUE(client->snapshot().records().empty());

    client->setBrowseFolder(pathOf("missing"));
    settle(*client);
    EXPECT_EQ(client->browseState().problem, "The sample folder is unavailable.");
}

TEST_F(LibraryHub, ClosingMidScanLeavesTheRestAndKeepsWhatWasDone)
{
    constexpr int fileCount = 1000;
    const std::string first = addWav("0.wav");
    // Hard links give 1000 paths for the cost of one file's audio.
    for (int i = 1; i < fileCount; ++i)
        std::filesystem::create_hard_link(first, pathOf(std::to_string(i) + ".wav"));

    auto client = openHub();
    client->setRootFolders({root});
    ASSERT_TRUE(test::pumpUntil([&] { return measured >= 3; }));
    client.reset();
    EXPECT_LT(measured, fileCount / 2);

    client = openHub();
    settle(*client);
    // One file may have been measured without its record being kept when the hub closed, hence the
    // minus one.
    EXPECT_GE(std::ssize(client->snapshot().records()), measured - 1);
}

TEST_F(LibraryHub, FavouritesSurviveARestartAndADamagedFileIsSetAside)
{
    const lib::Fingerprint kept{1}, dropped{2};
    auto client = openHub();
    client->favorites().put(kept, {true, 77, {1, 2, 3}});
    client->favorites().put(dropped, {true, 78});
    client->favorites().put(dropped, {});
    ASSERT_TRUE(client->saveFavorites());

    // The new hub is opened before the assignment destroys the old one, so it depends on the
    // explicit save above.
    client = openHub();
    EXPECT_EQ(client->favorites().find(kept), (lib::FavEntry{true, 77, {1, 2, 3}}));
    EXPECT_EQ(*client->favorites().ids(), std::vector{kept});

    // A file of the first version, which remembered no settings, is still read.
    fmt::Bytes first = {'B', 'T', 'F', 'V', '\r', '\n', 0x1A, '\n', 1, 0, 0, 0, 1, 0, 0, 0};
    fmt::putBytes(first, kept);
    fmt::putI64LE(first, 77);
    // The checksum is computed over everything before it and only then appended.
    fmt::putU32LE(first, fmt::crc32c::of(first));
    ASSERT_TRUE(fs::replaceContent(favoritesFile, first));
    client = openHub();
    EXPECT_EQ(client->favorites().find(kept), (lib::FavEntry{true, 77}));

    std::filesystem::resize_file(favoritesFile, 30);
    client = openHub();
    EXPECT_TRUE(client->favorites().ids()->empty());
    EXPECT_TRUE(client->saveFavorites());
    EXPECT_EQ(fs::stat(favoritesFile + ".damaged").size, 30);
}

} // namespace
} // namespace bt6::core
