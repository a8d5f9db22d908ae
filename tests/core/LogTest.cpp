/*
 * Exercises logging from the formatted line to the file and to the list of recent lines. The
 * fixture puts a file log in a test home folder under a clock moved by hand, so that stamps and
 * the wait between folder checks can be compared exactly. The other tests use the free functions
 * or a RecentLog of their own.
 */
#include "core/log/Log.h"

#include "core/Paths.h"
#include "core/Utf8.h"
#include "core/bytes/Bytes.h"
#include "core/log/DiagLog.h"
#include "core/log/RecentLog.h"
#include "platform/Files.h"
#include "support/ManualClock.h"
#include "support/PrivateHome.h"

#include <gmock/gmock.h>

namespace bt6::log {
namespace {

using namespace testing;

class LogFile : public Test {
protected:
    LogFile()
    {
        // The expected stamps are in UTC; without this they would shift with the machine's time
        // zone.
        setenv("TZ", "UTC", 1);
        tzset();
    }

    std::string content(const std::string& suffix = {}) const
    {
        fmt::Bytes bytes;
        fs::readWholeFile(path + suffix, bytes);
        return std::string(fmt::asText(bytes));
    }

    test::ManualClock clock;
    // Members are initialised in this order: path is built from folder, and file takes the clock
    // declared above.
    const std::string folder = test::homeFolder() / "brontal", path = folder + "/brontal.log";
    DiagLog file{[] { return test::homeFolder().string(); }, clock};
};

} // namespace

TEST_F(LogFile, StartsWithAHeaderAndEndsEveryLineWithCrLf)
{
    fs::createDirectory(folder);
    file.append(stampLine(clock.wallMillis(), "one\ntwo\r\nthree"));
    EXPECT_EQ(content(), "===== Application started at 17 Dec 2026 12:10:19am =====\r\n"
                         "17 Dec 2026 0:10:19  one\r\ntwo\r\nthree\r\n");
}

TEST_F(LogFile, WritesNothingUntilTheOptInFolderIsFound)
{
    file.append("unseen\n");
    EXPECT_FALSE(fs::stat(folder).exists);

    fs::createDirectory(folder);
    // After a failed look for the folder the next one waits 5000 ms, so at 4999 ms the folder is
    // still not noticed.
    clock.advanceMs(4999);
    file.append("too soon\n");
    EXPECT_FALSE(fs::stat(path).exists);

    clock.advanceMs(1);
    file.append("seen\n");
    EXPECT_EQ(content(), "===== Logging enabled (opt-in folder found) at 17 Dec 2026 12:10:24am =====\r\nseen\r\n");
}

TEST_F(LogFile, KeepsOneOlderLogOnceItPassesTenMebibytes)
{
    fs::createDirectory(folder);
    // The check also creates the file, which resize_file needs.
    ASSERT_TRUE(file.isEnabled());
    for (const std::string round : {"first", "second"}) {
        std::filesystem::resize_file(path, 10'485'760);
        // At exactly the limit this text still goes to the full file. The next append finds it too
        // long, so the file becomes .old and a new one starts without a header. The second round
        // shows that an earlier .old is replaced.
        file.append(round);
        file.append("fresh");
        EXPECT_TRUE(content(".old").ends_with(round));
        EXPECT_EQ(content(), "fresh");
    }
    EXPECT_EQ(fs::listDirectory(folder).size(), 2u);
}

TEST(Log, RemembersAndReportsLinesWithoutAFile)
{
    std::string observed;
    const auto notableBefore = notableLineCount();
    setLineObserver([&](std::string_view line) { observed += line; });
    trace(0x0501, {3, -1, 0.5f, true, 1234567.0}, core::utf8("Caf\xC3\xA9"));
    trace(0x00ff);
    // The observer refers to a local string, so it is taken off before the test ends.
    setLineObserver({});

    EXPECT_THAT(observed, AllOf(HasSubstr("  D 0x0501 3 -1 0.5 1 1.23457e+06 | Caf\xC3\xA9\n"), EndsWith("  D 0x00FF\n")));
    EXPECT_THAT(recentText(), EndsWith(observed));
    EXPECT_EQ(notableLineCount(), notableBefore + 1);
    EXPECT_FALSE(isEnabled());
}

TEST(Log, RemovesTheLegacyLogsOnce)
{
    const auto legacy = paths::appDataFolder().getChildFile("ui.log.old");
    // The removal works once per process, so the file made for the second pass stays.
    for (const bool survives : {false, true}) {
        legacy.create();
        removeLegacyLogs();
        EXPECT_EQ(legacy.exists(), survives);
    }
}

TEST(RecentLog, FindsTheTraceCodeAfterTheTimestamp)
{
    const std::pair<const char*, int> cases[] = {{"D 0x1234", 0x1234}, {"t  D 0xabCD\r\n", 0xABCD}, {"t  D 0x0A43 1", 0xA43},
                                                 {"t  D 0x12345", 0},  {"t  D 0x12G4", 0},          {"t  D 0x123", 0},
                                                 {"D 0x1234  note", 0}};
    for (const auto& [line, code] : cases)
        EXPECT_EQ(traceCodeOf(line), code) << line;
}

TEST(RecentLog, NotableLinesOutliveTheChatter)
{
    RecentLog recent;
    EXPECT_EQ(recent.recentText(), "");

    std::string expected = "t  plain\n";
    recent.remember(expected);
    for (int i = 0; i < 25; ++i) {
        const auto line = "t  D 0x0123 " + std::to_string(i) + "\n";
        recent.remember(line);
        // For this code 24 lines are kept, so number 0 goes while the older plain line stays.
        expected += i > 0 ? line : "";
    }

    // Twelve characters, 1011 dots and a line feed make 1024 bytes, so the 128 lines that remain
    // of 200 fill 128 KiB.
    const auto chatter = "u  D 0x0501 " + std::string(1011, '.') + "\n";
    for (int i = 0; i < 200; ++i)
        recent.remember(chatter);
    // This line parts the kept lines from the recent ones and gives their counts: the plain line
    // and 24 others, then 128.
    expected += "u  D 0x0A43 25 128\n";
    for (int i = 0; i < 128; ++i)
        expected += chatter;
    EXPECT_TRUE(recent.recentText() == expected);

    // A line longer than the whole budget leaves no chatter, not even itself, so the second count
    // is 0.
    recent.remember("v  D 0x0501 " + std::string(200'000, '.'));
    EXPECT_THAT(recent.recentText(), EndsWith("t  D 0x0123 24\nD 0x0A43 25 0\n"));
}

} // namespace bt6::log
