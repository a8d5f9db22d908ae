/*
 * Tests the file layer against a real scratch folder: reading, listing, overwriting, replacing,
 * moving and copying, and finally the user folders. Most failures are judged by the calling
 * thread's error record, which keeps the first failure until it is cleared. The fixture therefore
 * clears it for each test, and a test that provokes a second failure clears it in between. Paths
 * are UTF-8 strings, and names that are not valid UTF-8 must be refused or left out.
 */
#include "core/bytes/Bytes.h"
#include "platform/FileReplace.h"
#include "platform/ReadDescriptor.h"
#include "platform/UserFolders.h"
#include "support/PrivateHome.h"

#include <gmock/gmock.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <thread>

namespace bt6::fs {
namespace {

namespace disk = std::filesystem;
using testing::UnorderedElementsAre;

class Files : public testing::Test {
protected:
    Files()
    {
        disk::create_directory(folder);
        // The record belongs to the thread, not to the fixture, so a failure from an earlier test
        // would otherwise still be there and hide a new one.
        threadFileError() = {};
    }

    std::string at(std::string_view name) const { return joinPath(folder, name); }

    std::string make(std::string_view name, std::string_view content) const
    {
        std::ofstream(at(name)) << content;
        return at(name);
    }

    static std::string contentOf(const std::string& path)
    {
        fmt::Bytes bytes;
        // A failed read comes back as a word, so one comparison covers both the failure and the
        // content.
        return readWholeFile(path, bytes) ? std::string(fmt::asText(bytes)) : "unreadable";
    }

    static OsErrorClass recordedClass() { return classifyOsError(threadFileError().osError); }

    // The name holds two letters of two bytes each. The literal is split before the e because a
    // hex escape would otherwise take that letter as another digit.
    const std::string folder = test::scratchPath("f\xC3\xBC\xC3\x9F" "e");
};

/// Makes every write beyond a size fail, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &before);
        // Only the soft limit is lowered; the hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        const rlimit limited{bytes, before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);
    }

private:
    rlimit before{};
    // Writing past the limit raises SIGXFSZ, which ends the process by default; when it is
    // ignored, the write fails with an error instead. As a member initialiser this runs before the
    // constructor body sets the limit.
    void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
};

} // namespace

TEST_F(Files, ReadsWholeFilesUpToTheLimit)
{
    for (const std::size_t size : {0, 65536, 200'000})
        EXPECT_EQ(contentOf(make("a", std::string(size, 'x'))), std::string(size, 'x'));

    // One byte more than 320 MiB. Growing the file by resizing avoids writing that much content.
    disk::resize_file(at("a"), 335'544'321);
    for (const auto& path : {at("a"), at("missing"), folder, make("\xFF", "not UTF-8")})
        EXPECT_EQ(contentOf(path), "unreadable") << path;
    // None of the four failed reads leaves anything in the thread's record.
    EXPECT_EQ(threadFileError(), ThreadFileError{});
}

TEST_F(Files, DescribesAndListsEntries)
{
    const auto status = stat(make("file", "12345"));
    EXPECT_TRUE(status.exists && !status.isDirectory);
    EXPECT_EQ(status.size, 5);
    // lastWriteTime counts units of 100 ns from 1601. Dividing by ten million gives seconds, and
    // 11,644,473,600 is the number of seconds from 1601 to 1970, where mtime begins.
    EXPECT_EQ(status.lastWriteTime / 10'000'000 - 11'644'473'600, status.mtime);
    EXPECT_EQ(stat(at("missing")), FileStatus{});

    ASSERT_TRUE(createDirectory(at("sub")));
    disk::create_directory_symlink(at("sub"), at("link"));
    make("\xFF", "");
    std::vector<std::tuple<std::string, bool, bool>> entries;
    // The trailing slash must do no harm. The entry whose name is not UTF-8 exists on disk but is
    // left out, and a link to a folder counts as both folder and link.
    for (const auto& entry : listDirectory(folder + "/"))
        entries.emplace_back(entry.name, entry.isDirectory, entry.isLink);
    EXPECT_THAT(entries, UnorderedElementsAre(std::tuple("file", false, false), std::tuple("sub", true, false),
                                              std::tuple("link", true, true)));
}

TEST_F(Files, EachThreadKeepsItsFirstFailure)
{
    EXPECT_TRUE(createDirectory(folder));
    EXPECT_EQ(flushToDisk(nullptr, folder), FlushResult::Failed);
    EXPECT_EQ(threadFileError(), ThreadFileError{});

    EXPECT_FALSE(createDirectory(at("no/parent")));
    EXPECT_FALSE(openForWrite(folder));
    // Still the first failure, although opening a folder for writing failed after it. The length
    // counts characters, not bytes: the two accented letters in the folder's name take two bytes
    // each, hence the 2 taken off.
    EXPECT_EQ(threadFileError(), (ThreadFileError{0, ENOENT, std::ssize(at("no/parent")) - 2, true}));

    // The new thread starts with an empty record and keeps its own failure there, so this thread's
    // NotFound is still in place afterwards.
    std::thread([this] {
        EXPECT_FALSE(openForWrite(at("\xFF")));
        EXPECT_EQ(recordedClass(), OsErrorClass::InvalidName);
    }).join();
    EXPECT_EQ(recordedClass(), OsErrorClass::NotFound);
}

TEST_F(Files, OverwritingGetsPastObstaclesWithoutLeavingAFailureBehind)
{
    OverwriteOutcome outcome;
    auto readOnly = make("locked", "old");
    disk::permissions(readOnly, disk::perms::owner_read);
    EXPECT_TRUE(openForOverwrite(readOnly, &outcome));
    EXPECT_EQ(outcome, OverwriteOutcome::AfterClearingReadOnly);
    EXPECT_FALSE(isReadOnly(readOnly));

    // Not const, because the opener writes the name it really used back into the path. A folder
    // cannot be overwritten, so a sibling is opened instead.
    auto taken = at("taken");
    disk::create_directory(taken);
    EXPECT_TRUE(openForOverwrite(taken, &outcome));
    EXPECT_EQ(outcome, OverwriteOutcome::AsSibling);
    EXPECT_THAT(fileName(taken), testing::MatchesRegex("taken-[0-9]+-[0-9a-f]+-[0-9]+"));
    // The first attempts failed on the way, but as the call succeeded in the end, no failure may
    // stay recorded.
    EXPECT_EQ(threadFileError(), ThreadFileError{});

    auto homeless = at("no/parent");
    // Without a parent folder a sibling cannot be created either, so here the failure is reported
    // and recorded.
    EXPECT_FALSE(openForOverwrite(homeless, &outcome));
    EXPECT_EQ(outcome, OverwriteOutcome::Failed);
    EXPECT_EQ(recordedClass(), OsErrorClass::NotFound);
}

TEST_F(Files, TheLinkedOpenerNeverWritesThroughALink)
{
    const auto original = make("original", "old");
    auto hard = at("hard"), soft = at("soft");
    disk::create_hard_link(original, hard);
    disk::create_symlink(original, soft);

    OverwriteOutcome outcome;
    // Deleting the hard link removes one name and leaves the content to the other. Opening it for
    // truncation would have emptied the original as well.
    EXPECT_TRUE(openForOverwriteLinked(hard, &outcome));
    EXPECT_EQ(outcome, OverwriteOutcome::AfterDeleting);
    EXPECT_TRUE(openForOverwriteLinked(soft, &outcome));
    EXPECT_EQ(outcome, OverwriteOutcome::AsSibling);
    EXPECT_EQ(contentOf(original), "old");
}

TEST_F(Files, AReplaceKeepsTheModeAndLeavesOpenReadersTheOldContent)
{
    const auto path = make("set", "old content");
    // An unusual mode, so that a new file created with the ordinary one would be noticed.
    const auto mode = disk::perms::owner_all | disk::perms::group_read;
    disk::permissions(path, mode);
    // Opened before the replace, so the descriptor stays on the old file while the path moves on
    // to the new one.
    const auto reader = openReadDescriptor(path);

    ASSERT_TRUE(replaceContent(path, fmt::asBytes("new")));
    EXPECT_EQ(contentOf(path), "new");
    EXPECT_EQ(disk::status(path).permissions(), mode);

    fmt::Bytes seen(7);
    // "old content" has 11 bytes, so 7 bytes from offset 4 just fit. From offset 5 only 6 are left
    // and preadAll fails, while preadFd past the end reads 0 bytes.
    EXPECT_TRUE(reader.preadAll(seen, 4));
    EXPECT_EQ(fmt::asText(seen), "content");
    EXPECT_FALSE(reader.preadAll(seen, 5));
    EXPECT_EQ(reader.preadFd(seen, 100), 0);
}

TEST_F(Files, AFailedReplaceLeavesTheOldFileWholeAndGivesItsClass)
{
    const auto path = make("set", "old");
    {
        // The inner block lifts the limit before the checks; it holds for the whole process, test
        // output included.
        const FileSizeLimit limit(1000);
        ASSERT_FALSE(replaceContent(path, fmt::Bytes(2000)));
    }
    EXPECT_EQ(recordedClass(), OsErrorClass::FileTooLarge);

    // Without clearing, the record would keep FileTooLarge and the failed rename would not show.
    threadFileError() = {};
    EXPECT_FALSE(renameDurable(at("missing"), path));
    EXPECT_EQ(recordedClass(), OsErrorClass::NotFound);

    EXPECT_EQ(contentOf(path), "old");
    // A single entry means that the failed replace has removed its temporary file.
    EXPECT_EQ(listDirectory(folder).size(), 1u);
}

TEST_F(Files, OnlyAMoveCrossesFileSystems)
{
    auto source = std::string("/dev/shm/brontal-test");
    // The opener creates the file under a unique name and puts that name into source.
    if (!openUniqueSibling(source))
        GTEST_SKIP() << "no second file system";
    std::ofstream(source) << "moved";
    const auto target = make("target", "old");
    // A rename that succeeds means that both paths are on one file system, which leaves nothing to
    // test.
    if (renameReplacing(source, target))
        GTEST_SKIP() << "no second file system";

    EXPECT_EQ(recordedClass(), OsErrorClass::DifferentDevice);
    EXPECT_EQ(contentOf(target), "old");
    EXPECT_TRUE(moveReplacing(source, target));
    EXPECT_EQ(contentOf(target), "moved");
    // Removal fails because the move has already taken the source away.
    EXPECT_FALSE(removeFile(source));
}

TEST_F(Files, CopiesIntoATemporaryFileAndNeverOntoItself)
{
    const std::string content(100'000, 'x');
    const auto source = make("source", content), copy = makeTempFile("qubits");
    // Only the first three letters of the prefix are used.
    EXPECT_THAT(fileName(copy), testing::MatchesRegex("qub.{6}\\.tmp"));

    EXPECT_TRUE(copyFile(source, copy));
    // Source and target are the same file; opening the target for truncation first would destroy
    // the content, which is compared below.
    EXPECT_TRUE(copyFile(copy, copy));
    EXPECT_EQ(syncFile(copy), FlushResult::Flushed);
    EXPECT_EQ(contentOf(copy), content);
    EXPECT_EQ(syncFile(at("missing")), FlushResult::Failed);
}

TEST(UserFolders, FollowTheXdgRules)
{
    const auto home = test::homeFolder().string();
    // A relative path in this variable counts as unset, so the default below the home folder is
    // used.
    setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    EXPECT_EQ(platform::userDataFolder(), home + "/.local/share");
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(platform::userDataFolder(), "/data");

    disk::create_directories(platform::userConfigFolder());
    std::ofstream(platform::userConfigFolder() + "/user-dirs.dirs") << "# mine\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n";
    // $HOME in the file is expanded, and the folder need not exist: this test never creates it.
    // Documents has no entry in the file and falls back to its default name.
    EXPECT_EQ(platform::desktopFolder(), home + "/Bureau");
    EXPECT_EQ(platform::documentsFolder(), home + "/Documents");
}

} // namespace bt6::fs
