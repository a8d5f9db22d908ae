/*
 * These tests fix the text format of the ledger, which maps an id to file paths with one "id, tab,
 * path" entry per line, and how it behaves when the file is odd, large or shared. They go through
 * real files: some write raw text and read it through a ledger, others change a ledger and look at
 * the bytes or open a second ledger on the same path. The last one runs two processes against one
 * file.
 */
#include "store/FileLedger.h"

#include "support/PrivateHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace bt6::core::store {
namespace {

// Binary mode keeps carriage returns visible to the comparison. A file that can't be opened reads
// as an empty string.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& path, const std::string& text)
{
    // The stream is a temporary, so it is closed and flushed before the caller's next statement
    // opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(FileLedger, ReadsLeniently)
{
    const auto path = test::scratchPath("ledger.txt");
    // The first tab alone splits a line, so "\textra" stays in the path. A carriage return at the
    // end is dropped, lines with no id, path or tab are skipped, and the last line needs no
    // newline.
    writeText(path, "abc\tC:/x.qub\r\n\tC:/skipped\nempty\t\nnotab\nabc\tC:/a b.qub\textra\nabc\tC:/x.qub\nlast\t/y");
    FileLedger ledger(path);
    EXPECT_EQ(ledger.pathsOf("abc"),
        (std::vector<std::string>{"C:/x.qub", "C:/a b.qub\textra", "C:/x.qub"}));
    EXPECT_EQ(ledger.pathsOf("last"), (std::vector<std::string>{"/y"}));
    EXPECT_TRUE(ledger.pathsOf("empty").empty());
    EXPECT_EQ(ledger.idsOf("/y"), (std::vector<std::string>{"last"}));
}

TEST(FileLedger, WritesIdsInByteOrderAndForgetsAnEmptyList)
{
    const auto path = test::scratchPath("ledger.txt");
    FileLedger ledger(path);
    ledger.setPaths("a1", {"/p/a"});
    ledger.setPaths("B1", {"/p/b", "/p/b"});
    ledger.setPaths("gone", {"/p/g"});
    ledger.setPaths("gone", {});
    ledger.setPaths("", {"/p/ignored"});
    // Byte order puts "B1" (0x42) before "a1" (0x61). A path given twice is written twice.
    EXPECT_EQ(readText(path), "B1\t/p/b\nB1\t/p/b\na1\t/p/a\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST(FileLedger, RefusesWhatWouldBreakALine)
{
    const auto path = test::scratchPath("ledger.txt");
    FileLedger ledger(path);
    // Written as it stands, this path would end its line early and add an entry for the id "evil".
    EXPECT_FALSE(ledger.setPaths("abc", {"/p/x\nevil\t/etc/passwd"}));
    EXPECT_FALSE(ledger.setPaths("abc", {"/p/x\r"}));
    EXPECT_FALSE(ledger.setPaths("a\tb", {"/p/x"}));
    EXPECT_TRUE(ledger.setPaths("abc", {"/p/x"}));
    // A new ledger reads the file again, so this checks what was stored and not what the first
    // object remembers.
    EXPECT_EQ(FileLedger(path).pathsOf("abc"), (std::vector<std::string>{"/p/x"}));
    EXPECT_TRUE(FileLedger(path).pathsOf("evil").empty());
}

TEST(FileLedger, ListsIdsWithAnyFileStillThere)
{
    const auto kept = test::scratchPath("kept.qub");
    writeText(kept, "x");
    FileLedger ledger(test::scratchPath("ledger.txt"));
    // One path that exists is enough, even when an earlier one in the list is gone.
    ledger.setPaths("second", {test::scratchPath("gone.qub"), kept});
    ledger.setPaths("none", {test::scratchPath("gone.qub")});
    EXPECT_EQ(ledger.presentIds(), (std::set<std::string>{"second"}));
}

TEST(FileLedger, ReadsOnlyTheFirstFourMebibytesAndABlock)
{
    const auto path = test::scratchPath("ledger.txt");
    const std::string line = "id\t/" + std::string(95, 'p') + "\n"; // 100 bytes
    std::string text;
    for (int i = 0; i < 50000; ++i)
        text += line;
    // Reading ends at 4194304 + 8192 = 4202496 bytes. Row 42024 starts at 4202400, so 96 of its
    // bytes are read: 5 for "late" and the tab, 91 of the path. The next row starts beyond the
    // end. Both replacements must be exactly 100 bytes long to keep these offsets.
    text.replace(4202400, 100, "late\t/" + std::string(93, 'q') + "\n");
    text.replace(4202500, 100, "after\t/" + std::string(92, 'r') + "\n");
    writeText(path, text);
    FileLedger ledger(path);
    EXPECT_EQ(ledger.pathsOf("id").size(), 42024u);
    ASSERT_EQ(ledger.pathsOf("late").size(), 1u);
    EXPECT_EQ(ledger.pathsOf("late")[0].size(), 4202496u - 4202400u - 5u); // cut at the end of the block
    EXPECT_TRUE(ledger.pathsOf("after").empty());
}

TEST(FileLedger, TwoProgramsWritingOneLedgerKeepBothEntries)
{
    const auto path = test::scratchPath("shared-community.txt");
    constexpr int changesEach = 40;
    // This ledger exists before the fork and never sees the child's object. Each change must
    // therefore take in what the other process has written, or one side's entries would be lost.
    FileLedger parentLedger(path);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileLedger childLedger(path);
        for (int i = 0; i < changesEach; ++i)
            childLedger.setPaths("child" + std::to_string(i), {"/c/" + std::to_string(i)});
        // _exit skips the exit handlers and stream flushing that the child inherited from the test
        // program.
        _exit(0);
    }
    for (int i = 0; i < changesEach; ++i)
        parentLedger.setPaths("parent" + std::to_string(i), {"/p/" + std::to_string(i)});
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    FileLedger reread(path);
    for (int i = 0; i < changesEach; ++i) {
        EXPECT_EQ(reread.pathsOf("child" + std::to_string(i)).size(), 1u) << i;
        EXPECT_EQ(reread.pathsOf("parent" + std::to_string(i)).size(), 1u) << i;
    }
}

} // namespace
} // namespace bt6::core::store
